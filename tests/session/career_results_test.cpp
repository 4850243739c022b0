// Career results through the real game scene and the shipped career map: the
// stars a win earns from the time still on the clock, the records kept per
// level (best money, most seconds left, stars: all only grow), the end panel's
// words, and a store whose stars were earned under the money rule.
#include <gtest/gtest.h>

#include "front_end/career_level_setup.h"
#include "front_end/career_results.h"
#include "front_end/settings_keys.h"
#include "platform/render/render.h"
#include "session/main_game_controller.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

TEST(CareerStars, TheShareOfTheTimeLimitLeftAtTheWinEarnsThem) {
    struct Case {
        int secondsLeft, limit;
        StarShares shares;
        int stars;
    };
    const StarShares usual;
    const Case cases[] = {
        {0, 180, usual, 1},  {62, 180, usual, 1},        {63, 180, usual, 2},  // 35 % of 180 s is 63 s
        {98, 180, usual, 2}, {99, 180, usual, 3},                              // 55 % is 99 s
        {77, 140, usual, 3}, {76, 140, usual, 2},        {180, 180, usual, 3},       {-3, 180, usual, 1},
        {50, 0, usual, 1},  // no time or no limit: still a win
        {0, 180, {0, 0}, 3}, {20, 100, {0.1f, 0.2f}, 3}, {19, 100, {0.1f, 0.2f}, 2}, {90, 100, {1, 1}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(careerStars(c.secondsLeft, c.limit, c.shares), c.stars)
            << c.secondsLeft << " s of " << c.limit << " with " << c.shares.two << "/" << c.shares.three;
    EXPECT_EQ(starText(2), "\u2605\u2605\u2606");
}

// A level of the shipped career map, handed to the game scene as a tap on its button hands it
// over, and won (the money set to `money`) in the frame in which the clock shows `secondsLeft`.
struct ShippedLevel {
    std::unique_ptr<Engine> e = test::makeEngine();
    CareerLevel level;
    explicit ShippedLevel(int id) {
        test::loadGameScene(*e, "LevelSelection-vx");
        e->world().forEach([&](GameObject& o) {
            if (const auto* s = o.get<CareerLevelSetup>(); s && s->levelID == id) level = s->level();
        });
        EXPECT_EQ(level.levelID, id);
        e->settings().setInt(keys::kGuideDone, 1);
    }
    void start() {
        storeCareerLevel(e->settings(), level);
        test::loadGameScene(*e, "Game-vx");
    }
    void win(int secondsLeft, int money) {
        start();
        // Frame F shows ceil(limit - F x 0.02 s): half a second short of `secondsLeft` shows it.
        const int frame = (level.careerAvailableTime - secondsLeft) * 50 + 25;
        test::runFrames(*e, frame - 1);
        ASSERT_FALSE(MainGameController::gameIsFinished) << "won before the money was set";
        MainGameController::totalMoneyMade = money;
        e->runFrame();
        ASSERT_TRUE(MainGameController::gameIsFinished);
        EXPECT_EQ(text("ClockLabel"), clock(secondsLeft));
    }
    void lose() {
        start();
        test::runFrames(*e, level.careerAvailableTime * 50 + 5);
        ASSERT_TRUE(MainGameController::gameIsFinished);
    }
    static std::string clock(int s) {
        auto two = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
        return two(s / 60) + " : " + two(s % 60);
    }
    std::string text(const std::string& name) {
        GameObject* o = test::byName(*e, name);
        return o && o->get<TextMesh>() ? o->get<TextMesh>()->text : "<missing " + name + ">";
    }
    int stored(const std::string& key) { return e->settings().has(key) ? e->settings().getInt(key) : -1; }
};

TEST(CareerResults, StarsComeFromTheTimeLeftAndOnlyGrowAsDoTheRecords) {
    // Level 12: at the goal plus one order the money earned at most one star. Its clock and
    // shares as they were before the levels were tuned, so that the times below stay round.
    ShippedLevel l(12);
    l.level.careerAvailableTime = 180;
    l.level.twoStarTimeShare = StarShares::kTwoDefault;
    l.level.threeStarTimeShare = StarShares::kThreeDefault;
    l.e->settings().setInt(keys::kUserLevelAdvance, 11);
    const int goal = l.level.careerGoalBallance, id = 12;
    struct Win {
        int secondsLeft, money;
        std::string panel;
        int stars, bestTime, best;
    };
    const Win wins[] = {
        {62, goal + 10, starText(1) + "  01 : 02 left  New best!", 1, 62, goal + 10},
        {99, goal, starText(3) + "  01 : 39 left  New best!", 3, 99, goal + 10},
        {70, goal + 50, starText(2) + "  01 : 10 left  Best 01 : 39", 3, 99, goal + 50},
    };
    for (const Win& w : wins) {
        SCOPED_TRACE(w.secondsLeft);
        l.win(w.secondsLeft, w.money);
        EXPECT_EQ(l.text("EndTitle"), "Level 12 won");
        EXPECT_EQ(l.text("EndMoney"), "$" + std::to_string(w.money) + " of a $" + std::to_string(goal) + " goal");
        EXPECT_EQ(l.text("EndStars"), w.panel);
        EXPECT_EQ(l.stored(keys::careerStars(id)), w.stars);
        EXPECT_EQ(l.stored(keys::careerBestTime(id)), w.bestTime);
        EXPECT_EQ(l.stored(keys::careerBest(id)), w.best);
    }
    EXPECT_EQ(l.stored(keys::careerStars(11)), -1) << "other levels untouched";

    // A lost try shows the level's records and changes none.
    l.lose();
    EXPECT_EQ(l.text("EndTitle"), "Time's up");
    EXPECT_EQ(l.text("EndStars"), "Best: " + starText(3) + "  01 : 39 left");
    EXPECT_EQ(l.stored(keys::careerStars(id)), 3);
    EXPECT_EQ(l.stored(keys::careerBestTime(id)), 99);

    // The map shows the best stars.
    test::loadGameScene(*l.e, "LevelSelection-vx");
    l.e->runFrame();
    EXPECT_EQ(test::byName(*l.e, "Level12")->get<CareerLevelSetup>()->starsLabel.component()->text, starText(3));
}

TEST(CareerResults, AStoreWithMoneyStarsFromBeforeKeepsThemUntilBeaten) {
    ShippedLevel l(14);
    l.level.twoStarTimeShare = StarShares::kTwoDefault;  // a tenth of the clock left: one star
    l.level.threeStarTimeShare = StarShares::kThreeDefault;
    const int limit = l.level.careerAvailableTime;
    SettingsStore& s = l.e->settings();
    s.setInt(keys::careerStars(14), 2);
    s.setInt(keys::careerBest(14), 1200);
    s.setInt(keys::kUserLevelAdvance, 14);

    l.lose();
    EXPECT_EQ(l.text("EndStars"), "Best: " + starText(2)) << "no time was kept under the money rule";

    const int oneStar = limit / 10;
    l.win(oneStar, l.level.careerGoalBallance);
    EXPECT_EQ(l.text("EndStars"), starText(1) + "  " + ShippedLevel::clock(oneStar) + " left  New best!");
    EXPECT_EQ(l.stored(keys::careerStars(14)), 2) << "stars only grow";
    EXPECT_EQ(l.stored(keys::careerBest(14)), 1200) << "the best money only grows";
    EXPECT_EQ(l.stored(keys::careerBestTime(14)), oneStar);

    l.win(limit - 5, l.level.careerGoalBallance);
    EXPECT_EQ(l.stored(keys::careerStars(14)), 3);
    EXPECT_EQ(l.stored(keys::careerBestTime(14)), limit - 5);
    EXPECT_EQ(l.stored(keys::kUserLevelAdvance), 14) << "a replay does not advance";
}

TEST(CareerResults, TheLevelsOwnSharesReachTheGameScene) {
    ShippedLevel l(12);
    l.level.careerAvailableTime = 180;
    l.level.twoStarTimeShare = 0.1f;  // as a tuned level's data would hand them over
    l.level.threeStarTimeShare = 0.2f;
    l.win(36, l.level.careerGoalBallance);  // 20 % of 180 s
    EXPECT_EQ(l.stored(keys::careerStars(12)), 3);
    EXPECT_EQ(l.e->settings().getFloat(keys::kCareerThreeStarTimeShare), 0.2f);
}

TEST(CareerResults, BrokenStoredSharesAreNamedAndTheUsualOnesCount) {
    struct Case {
        float two, three;
        std::string problem;
    };
    const Case cases[] = {
        {0.35f, 0.2f, "the three-star share 0.2 is below the two-star share 0.35"},
        {1.5f, 0.55f, "the two-star share 1.5 is not a share from 0 to 1"},
        {0.35f, -1, "the three-star share -1 is not a share from 0 to 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.problem);
        ShippedLevel l(12);
        l.level.careerAvailableTime = 180;
        storeCareerLevel(l.e->settings(), l.level);
        l.e->settings().setFloat(keys::kCareerTwoStarTimeShare, c.two);  // written behind the map's back
        l.e->settings().setFloat(keys::kCareerThreeStarTimeShare, c.three);
        test::loadGameScene(*l.e, "Game-vx");
        EXPECT_EQ(test::linesLogged(
                      *l.e, "warning: stored \"careerTwoStarTimeShare\" / \"careerThreeStarTimeShare\": " + c.problem +
                                "; using 0.35 and 0.55"),
                  1);
        const int frame = (180 - 70) * 50 + 25;  // 70 s left: two stars at the usual shares
        test::runFrames(*l.e, frame - 1);
        MainGameController::totalMoneyMade = l.level.careerGoalBallance;
        l.e->runFrame();
        ASSERT_TRUE(MainGameController::gameIsFinished);
        EXPECT_EQ(l.stored(keys::careerStars(12)), 2);
    }
}

struct BadShares {
    const char* fixture;
    const char* field;
    const char* message;
};

class CareerSharesRefused : public ::testing::TestWithParam<BadShares> {};

TEST_P(CareerSharesRefused, WhenTheMapLoads) {
    auto e = test::makeEngine();
    try {
        test::loadFixture(*e, GetParam().fixture);
        FAIL() << "the scene was loaded";
    } catch (const DataError& err) {
        const std::string msg = err.what();
        EXPECT_NE(msg.find("CareerLevelSetup"), std::string::npos) << msg;
        EXPECT_NE(msg.find(std::string("field \"") + GetParam().field + "\""), std::string::npos) << msg;
        EXPECT_NE(msg.find(GetParam().message), std::string::npos) << msg;
    }
}

INSTANTIATE_TEST_SUITE_P(Career, CareerSharesRefused,
                         ::testing::Values(BadShares{"career_shares_order", "threeStarTimeShare",
                                                     "the three-star share 0.3 is below the two-star share 0.6"},
                                           BadShares{"career_shares_range", "twoStarTimeShare",
                                                     "the two-star share 35 is not a share from 0 to 1"}));

}  // namespace
}  // namespace sh
