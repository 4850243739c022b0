// The bot at a person's pace (--bot-pace): a small fixed sample of the difficulty
// table (bench/difficulty.sh), levels 1, 10 and 20 at casual pace with three seeds
// each, played by the game binary as the table plays them, and the claims the tuned
// levels make for those cells checked; a paced bot slower than the machine and the
// same run for the same seed; candy from an expert. Seeded, so every run is the same.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "bot/bot_pace.h"
#include "bot/cook_bot.h"
#include "front_end/career_level_setup.h"
#include "front_end/career_results.h"
#include "front_end/settings_keys.h"
#include "platform/core/number_text.h"
#include "platform/settings/settings_store.h"
#include "session/main_game_controller.h"
#include "support/engine_fixture.h"
#include "support/run_binary.h"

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

// One cell of the difficulty table, played as bench/difficulty.sh plays it: the game binary,
// headless, with the level's keys stored as its map button stores them and the guide seen.
struct TableRun {
    bool won = false;
    float shareLeft = 0;  // of the time limit, at the win
};

TableRun playCell(const CareerLevel& level, const char* pace, int seed) {
    namespace fs = std::filesystem;
    const fs::path store =
        fs::temp_directory_path() / ("paced-cell-" + std::to_string(::getpid()) + "-" + std::to_string(level.levelID) +
                                     "-" + std::to_string(seed) + ".db");
    fs::remove(store);
    std::vector<std::string> args = {"--headless",
                                     "--scene",
                                     "Game-vx",
                                     "--seed",
                                     std::to_string(seed),
                                     "--frames",
                                     std::to_string((level.careerAvailableTime + 10) * 50),
                                     "--bot",
                                     "--bot-pace",
                                     pace,
                                     "--settings",
                                     store.string()};
    auto set = [&](const std::string& kv) { args.insert(args.end(), {"--set", kv}); };
    set("guideDone=i:1");
    set("gameMode=s:CAREER");
    set("careerLevelID=i:" + std::to_string(level.levelID));
    set("careerPrize=i:" + std::to_string(level.levelPrize));
    set("careerGoalBallance=i:" + std::to_string(level.careerGoalBallance));
    set("careerAvailableTime=i:" + std::to_string(level.careerAvailableTime));
    set("availableProducts=i:" + std::to_string(level.availableProducts.size()));
    for (size_t i = 0; i < level.availableProducts.size(); ++i)
        set("careerProduct_" + std::to_string(i) + "=i:" + std::to_string(level.availableProducts[i]));
    set(std::string("canUseCandy=i:") + (level.canUseCandy ? "1" : "0"));
    set("careerTwoStarTimeShare=f:" + formatFloat(level.twoStarTimeShare));
    set("careerThreeStarTimeShare=f:" + formatFloat(level.threeStarTimeShare));
    const test::RunResult r = test::runGame(args);
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 300);
    TableRun out;
    out.won = r.err.find("Wow, You beat the level! :)") != std::string::npos;
    if (out.won) {
        const auto stored =
            nlohmann::json::parse(test::runGame({"--settings", store.string(), "--print-settings"}).out);
        const std::string key = keys::careerBestTime(level.levelID);
        out.shareLeft =
            static_cast<float>(stored[key]["value"].get<int>()) / static_cast<float>(level.careerAvailableTime);
    }
    fs::remove(store);
    fs::remove(store.string() + "-wal");
    fs::remove(store.string() + "-shm");
    return out;
}

int starsOf(float share, const CareerLevel& level) {
    return share >= level.threeStarTimeShare ? 3 : share >= level.twoStarTimeShare ? 2 : 1;
}

// Levels 1, 10 and 20 at casual pace, seeds 1-3 of the table's 20, and what the table
// claims of them as far as three seeds can show it.
TEST(PacedBot, CasualPaceOnLevels1_10And20HoldsTheTablesClaims) {
    std::vector<TableRun> runs[3];
    const int ids[3] = {1, 10, 20};
    CareerLevel levels[3];
    for (int i = 0; i < 3; ++i) {
        levels[i] = careerLevel(ids[i]);
        ASSERT_EQ(levels[i].levelID, ids[i]);
        for (int seed : {1, 2, 3}) runs[i].push_back(playCell(levels[i], "casual", seed));
    }
    auto wins = [](const std::vector<TableRun>& rs) {
        std::vector<float> w;
        for (const TableRun& r : rs)
            if (r.won) w.push_back(r.shareLeft);
        std::sort(w.begin(), w.end());
        return w;
    };
    auto median = [](const std::vector<float>& w) {
        return w.size() % 2 ? w[w.size() / 2] : (w[w.size() / 2 - 1] + w[w.size() / 2]) / 2;
    };
    // Level 1: casual play wins, with at least 40 % of the clock left, two stars or more.
    const auto w1 = wins(runs[0]);
    ASSERT_EQ(w1.size(), 3u);
    EXPECT_GE(w1.front(), 0.40f);
    EXPECT_GE(starsOf(median(w1), levels[0]), 2);
    // Level 10: casual play wins most tries (85 % over 20 seeds) and earns two stars.
    const auto w10 = wins(runs[1]);
    ASSERT_GE(w10.size(), 2u);
    EXPECT_EQ(starsOf(median(w10), levels[1]), 2) << "median share " << median(w10);
    // Level 20: about half the tries; three stars are beyond casual play.
    const auto w20 = wins(runs[2]);
    EXPECT_GE(w20.size(), 1u);
    EXPECT_LE(w20.size(), 2u);
    for (float share : w20) EXPECT_LT(starsOf(share, levels[2]), 3) << "share " << share;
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

// A customer left waiting until its patience bar is under a fifth: an expert hands it a
// candy where the level allows candy, a casual player does not think of it.
TEST(PacedBot, AnExpertHandsCandyToACustomerRunningOutOfPatience) {
    for (const char* pace : {"expert", "casual"}) {
        CareerLevel level = careerLevel(1);
        level.canUseCandy = true;
        auto e = test::makeEngine();
        storeCareerLevel(e->settings(), level);
        e->settings().setInt(keys::kGuideDone, 1);
        test::loadGameScene(*e, "Game-vx");
        // Nobody serves until the first seated customer's bar is nearly empty.
        float lowest = 1;
        for (int i = 0; i < 60 * 50 && lowest >= 0.19f; ++i) {
            e->runFrame();
            e->world().forEachWithTag("customer", [&](GameObject& c) {
                const GameObject* bar =
                    c.findChild("PatienceBarBG") ? c.findChild("PatienceBarBG")->findChild("PatienceBarFG") : nullptr;
                if (bar && bar->activeInHierarchy() && bar->localScale().x > 0)
                    lowest = std::min(lowest, bar->localScale().x);
            });
        }
        ASSERT_LT(lowest, 0.19f) << "a customer's patience runs low";
        bot::CookBot::attach(*e, bot::paceNamed(pace));
        test::runFrames(*e, 5 * 50);
        if (std::string(pace) == "expert")
            EXPECT_EQ(test::timesInLog(*e, "received a candy!"), 1) << pace;
        else
            EXPECT_EQ(test::timesInLog(*e, "received a candy!"), 0) << pace;
    }
}

}  // namespace
}  // namespace sh
