// Every career level can be won: each level of the career map, with its
// stored keys written as a tap on its button writes them, is played in the
// game scene by the game's bot (the --bot player: it sees the screen and
// touches it, nothing more) until the session ends, and ends won.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bot/cook_bot.h"
#include "front_end/career_level_setup.h"
#include "front_end/career_results.h"
#include "front_end/settings_keys.h"
#include "platform/core/types.h"
#include "platform/settings/settings_store.h"
#include "session/main_game_controller.h"
#include "support/engine_fixture.h"

namespace sh {

void PrintTo(const CareerLevel& level, std::ostream* os) { *os << "level " << level.levelID; }

namespace {

using Level = CareerLevel;

std::vector<Level> careerLevels() {
    auto e = test::makeEngine();
    test::loadGameScene(*e, "LevelSelection-vx");
    std::vector<Level> levels;
    e->world().forEach([&](GameObject& o) {
        if (const auto* s = o.get<CareerLevelSetup>()) levels.push_back(s->level());
    });
    return levels;
}

class CareerLevelRun : public testing::TestWithParam<Level> {};

TEST_P(CareerLevelRun, IsWonByTheBot) {
    const Level& level = GetParam();
    test::EngineOptions options;
    options.seed = static_cast<uint64_t>(level.levelID);
    auto e = test::makeEngine(options);
    storeCareerLevel(e->settings(), level);  // as a tap on the level's button stores them
    test::loadGameScene(*e, "Game-vx");
    ASSERT_EQ(MainGameController::requiredBalance, level.careerGoalBallance);

    // The whole clock and a little more: a career session ends by itself when its time is up.
    bot::CookBot::attach(*e);
    const int64_t frames = (level.careerAvailableTime + 10) * int64_t{1000000} / options.fixedStepUs;
    for (int64_t i = 0; i < frames && !MainGameController::gameIsFinished; ++i) e->runFrame();
    RecordProperty("money", MainGameController::totalMoneyMade);
    RecordProperty("gameSeconds", formatFloat(e->time().timeSinceLevelLoad()));
    RecordProperty("customersServed", test::timesInLog(*e, "FinalMoney: "));

    ASSERT_TRUE(MainGameController::gameIsFinished) << "level " << level.levelID;
    EXPECT_GE(MainGameController::totalMoneyMade, level.careerGoalBallance)
        << "level " << level.levelID << " after " << e->time().timeSinceLevelLoad() << " s";
    EXPECT_EQ(test::timesInLog(*e, "Wow, You beat the level! :)"), 1);
    EXPECT_EQ(test::timesInLog(*e, "Order is not correct."), 0) << "the cook serves what was ordered";

    // The win is ranked by the time left on the clock, not by the money (which the win caps).
    const auto* controller = test::byName(*e, "GameController")->get<MainGameController>();
    const int secondsLeft = controller->minutes * 60 + controller->seconds;
    const int stars = e->settings().getInt(keys::careerStars(level.levelID));
    RecordProperty("secondsLeft", secondsLeft);
    RecordProperty("stars", stars);
    EXPECT_EQ(e->settings().getInt(keys::careerBestTime(level.levelID)), secondsLeft);
    EXPECT_EQ(stars,
              careerStars(secondsLeft, level.careerAvailableTime, {level.twoStarTimeShare, level.threeStarTimeShare}));
}

INSTANTIATE_TEST_SUITE_P(CareerBot, CareerLevelRun, testing::ValuesIn(careerLevels()),
                         [](const testing::TestParamInfo<Level>& info) {
                             return "Level" + std::to_string(info.param.levelID);
                         });

}  // namespace
}  // namespace sh
