// Play without dragging: with "Tap to move" stored on, the game's bot carries
// every item by two taps (one on the item, one where it goes) and wins each of
// the first ten career levels that way, serving only what was ordered.
#include <gtest/gtest.h>

#include "bot/cook_bot.h"
#include "front_end/career_level_setup.h"
#include "front_end/settings_keys.h"
#include "kitchen/tap_hand.h"
#include "platform/core/types.h"
#include "platform/settings/settings_store.h"
#include "session/main_game_controller.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

std::vector<CareerLevel> firstTenLevels() {
    auto e = test::makeEngine();
    test::loadGameScene(*e, "LevelSelection-vx");
    std::vector<CareerLevel> levels;
    e->world().forEach([&](GameObject& o) {
        if (const auto* s = o.get<CareerLevelSetup>(); s && s->levelID <= 10) levels.push_back(s->level());
    });
    return levels;
}

class TapCareerRun : public testing::TestWithParam<CareerLevel> {};

TEST_P(TapCareerRun, IsWonByTheBotPlayingByTaps) {
    const CareerLevel& level = GetParam();
    test::EngineOptions options;
    options.seed = static_cast<uint64_t>(level.levelID);
    auto e = test::makeEngine(options);
    storeCareerLevel(e->settings(), level);
    e->settings().setInt(keys::kTapToMove, 1);
    test::loadGameScene(*e, "Game-vx");
    ASSERT_TRUE(TapHand::on());

    bot::CookBot::attach(*e);
    int carried = 0, dragged = 0;
    const int64_t frames = (level.careerAvailableTime + 10) * int64_t{1000000} / options.fixedStepUs;
    for (int64_t i = 0; i < frames && !MainGameController::gameIsFinished; ++i) {
        e->runFrame();
        carried += TapHand::carrying() ? 1 : 0;
        // A finger that moves while it is down is a drag; a tapping player's never does.
        dragged += e->input().touchCount() > 0 && e->input().touchPhase() == TouchPhase::Moved ? 1 : 0;
    }
    RecordProperty("money", MainGameController::totalMoneyMade);
    RecordProperty("gameSeconds", formatFloat(e->time().timeSinceLevelLoad()));
    RecordProperty("customersServed", test::timesInLog(*e, "FinalMoney: "));
    ASSERT_TRUE(MainGameController::gameIsFinished) << "level " << level.levelID;
    EXPECT_GE(MainGameController::totalMoneyMade, level.careerGoalBallance) << "level " << level.levelID;
    EXPECT_EQ(test::timesInLog(*e, "Wow, You beat the level! :)"), 1);
    EXPECT_EQ(test::timesInLog(*e, "Order is not correct."), 0);
    EXPECT_GT(carried, 0) << "items rode on the hand";
    EXPECT_EQ(dragged, 0) << "and no finger slid";
}

INSTANTIATE_TEST_SUITE_P(TapCareerBot, TapCareerRun, testing::ValuesIn(firstTenLevels()),
                         [](const testing::TestParamInfo<CareerLevel>& info) {
                             return "Level" + std::to_string(info.param.levelID);
                         });

}  // namespace
}  // namespace sh
