// The bot at a person's pace (--bot-pace): a small fixed sample of the difficulty
// table (bench/difficulty.sh) played through the real engine, levels 1, 10 and 20 at
// casual pace with three seeds each, and the claims the tuned levels make for those
// cells checked. Seeded, so every run here is the same run each time.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bot/bot_pace.h"
#include "bot/cook_bot.h"
#include "front_end/career_level_setup.h"
#include "front_end/career_results.h"
#include "front_end/settings_keys.h"
#include "platform/settings/settings_store.h"
#include "session/main_game_controller.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

CareerLevel careerLevel(int id) {
    auto e = test::makeEngine();
    test::loadGameScene(*e, "LevelSelection-vx");
    CareerLevel level;
    e->world().forEach([&](GameObject& o) {
        if (const auto* s = o.get<CareerLevelSetup>(); s && s->levelID == id) level = s->level();
    });
    return level;
}

struct Outcome {
    bool won = false;
    int secondsLeft = 0;
    int orderMistakes = 0;
    std::string touches;  // every touch the game saw, for comparing two runs
};

Outcome play(const CareerLevel& level, const char* pace, uint64_t seed) {
    test::EngineOptions options;
    options.seed = seed;
    auto e = test::makeEngine(options);
    storeCareerLevel(e->settings(), level);
    test::loadGameScene(*e, "Game-vx");
    bot::CookBot::attach(*e, bot::paceNamed(pace));
    auto touches = std::make_shared<std::string>();
    e->addFrameBeginHook([&en = *e, touches] {
        const Input& in = en.input();
        if (in.touchCount() == 0) return;
        *touches += std::to_string(en.frameCount()) + ":" + std::to_string(static_cast<int>(in.touchPhase())) + "@" +
                    std::to_string(in.touchPosition().x) + "," + std::to_string(in.touchPosition().y) + " ";
    });
    const int64_t frames = (level.careerAvailableTime + 10) * int64_t{1000000} / options.fixedStepUs;
    for (int64_t i = 0; i < frames && !MainGameController::gameIsFinished; ++i) e->runFrame();
    Outcome out;
    out.won = test::timesInLog(*e, "Wow, You beat the level! :)") == 1;
    out.secondsLeft = e->settings().getInt(keys::careerBestTime(level.levelID));
    out.orderMistakes = test::timesInLog(*e, "Order is not correct.");
    out.touches = *touches;
    return out;
}

struct Cell {
    int level;
    int minWins;         // of three seeds
    float minMedianShare;  // of the time limit left at the median win
    int minStars, maxStars;  // that the median win earns
};

TEST(PacedBot, CasualPaceMeetsTheTableOnLevels1_10And20) {
    // Level 1 is won with time to spare; casual wins 85 % of levels 4-10 and about half of
    // level 20; two stars come at casual pace up to level 20, three need an expert from 11 on.
    const std::vector<Cell> cells = {{1, 3, 0.40f, 2, 3}, {10, 3, 0.0f, 2, 3}, {20, 1, 0.0f, 2, 2}};
    for (const Cell& cell : cells) {
        const CareerLevel level = careerLevel(cell.level);
        ASSERT_EQ(level.levelID, cell.level);
        std::vector<float> shares;
        for (uint64_t seed : {1, 2, 3}) {
            const Outcome o = play(level, "casual", seed);
            if (o.won) shares.push_back(static_cast<float>(o.secondsLeft) / static_cast<float>(level.careerAvailableTime));
        }
        EXPECT_GE(static_cast<int>(shares.size()), cell.minWins) << "level " << cell.level;
        if (shares.empty()) continue;
        std::sort(shares.begin(), shares.end());
        const float median = shares.size() % 2 ? shares[shares.size() / 2]
                                               : (shares[shares.size() / 2 - 1] + shares[shares.size() / 2]) / 2;
        EXPECT_GE(median, cell.minMedianShare) << "level " << cell.level;
        const int stars = careerStars(static_cast<int>(std::lround(median * level.careerAvailableTime)),
                                      level.careerAvailableTime, {level.twoStarTimeShare, level.threeStarTimeShare});
        EXPECT_GE(stars, cell.minStars) << "level " << cell.level << ", median share " << median;
        EXPECT_LE(stars, cell.maxStars) << "level " << cell.level << ", median share " << median;
    }
}

TEST(PacedBot, IsSlowerThanTheMachineAndTheSameRunForTheSameSeed) {
    const CareerLevel level = careerLevel(1);
    test::EngineOptions options;
    auto machine = test::makeEngine(options);
    storeCareerLevel(machine->settings(), level);
    test::loadGameScene(*machine, "Game-vx");
    bot::CookBot::attach(*machine);
    for (int i = 0; i < (level.careerAvailableTime + 10) * 50 && !MainGameController::gameIsFinished; ++i)
        machine->runFrame();
    ASSERT_TRUE(MainGameController::gameIsFinished);
    const int machineLeft = machine->settings().getInt(keys::careerBestTime(1));

    const Outcome a = play(level, "novice", 5), b = play(level, "novice", 5), expert = play(level, "expert", 5);
    EXPECT_EQ(a.touches, b.touches) << "a seed gives the same run";
    ASSERT_TRUE(a.won && expert.won);
    EXPECT_LT(a.secondsLeft, expert.secondsLeft) << "a novice is slower than an expert";
    EXPECT_LT(expert.secondsLeft, machineLeft) << "an expert is slower than the machine";
    const Outcome other = play(level, "novice", 6);
    EXPECT_NE(a.touches, other.touches) << "another seed, other slips";
}

}  // namespace
}  // namespace sh
