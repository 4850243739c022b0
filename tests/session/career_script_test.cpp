// A short career level set up through stored settings, as the career map
// writes them, and played by an input script against the real binary: won
// (prize in both balances, progress up by one) and lost (nothing paid).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"
#include "support/run_binary.h"

namespace sh {
namespace {

struct Outcome {
    nlohmann::json store;
    std::string log;
};

// Seed 11 seats a first customer wanting a Plain Burger; the script serves it by 8.5 s.
Outcome playLevel(const std::string& name, int goal, int seconds) {
    const std::string store = test::tempPath(name + ".db"), log = test::tempPath(name + ".log");
    std::remove(store.c_str());
    const std::vector<std::string> level = {"--set", "gameMode=s:CAREER",
                                            "--set", "careerLevelID=i:1",
                                            "--set", "careerPrize=i:120",
                                            "--set", "careerGoalBallance=i:" + std::to_string(goal),
                                            "--set", "careerAvailableTime=i:" + std::to_string(seconds),
                                            "--set", "availableProducts=i:1",
                                            "--set", "careerProduct_0=i:1",
                                            "--set", "canUseCandy=i:1",
                                            "--set", "coin=i:30",
                                            "--set", "PlayerMoney=i:5"};
    std::vector<std::string> args = {"--headless",
                                     "--scene",
                                     "Game-vx",
                                     "--frames",
                                     "700",
                                     "--seed",
                                     "11",
                                     "--settings",
                                     store,
                                     "--log",
                                     log,
                                     "--input",
                                     test::fixturePath("scripts/plain_burger_seed11.txt")};
    args.insert(args.end(), level.begin(), level.end());
    const auto run = test::runGame(args);
    EXPECT_EQ(run.status, 0) << run.err;
    const auto printed = test::runGame({"--settings", store, "--print-settings"});
    return {nlohmann::json::parse(printed.out), test::readFile(log)};
}

TEST(CareerByScript, ALevelWonByAScriptPaysThePrizeIntoBothBalancesAndAdvances) {
    const Outcome o = playLevel("career_won", 50, 120);
    EXPECT_NE(o.log.find("FinalMoney: 103"), std::string::npos);
    EXPECT_NE(o.log.find("Wow, You beat the level! :)"), std::string::npos);
    EXPECT_EQ(o.log.find("Time is up! You have failed :("), std::string::npos);
    // One wallet: the stored 5 was set to "coin" (30) at start, then both got the prize.
    EXPECT_EQ(o.store["coin"]["value"], 150);
    EXPECT_EQ(o.store["PlayerMoney"]["value"], 150);
    EXPECT_EQ(o.store["userLevelAdvance"]["value"], 1);
}

TEST(CareerByScript, ALevelLostByAScriptPaysNothing) {
    const Outcome o = playLevel("career_lost", 500, 10);
    EXPECT_NE(o.log.find("FinalMoney: 103"), std::string::npos);  // served, but short of the goal
    EXPECT_NE(o.log.find("Time is up! You have failed :("), std::string::npos);
    EXPECT_EQ(o.log.find("Wow, You beat the level!"), std::string::npos);
    EXPECT_EQ(o.store["coin"]["value"], 30);
    EXPECT_EQ(o.store["PlayerMoney"]["value"], 30);
    EXPECT_FALSE(o.store.contains("userLevelAdvance"));
}

}  // namespace
}  // namespace sh
