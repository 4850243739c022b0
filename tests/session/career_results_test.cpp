// Career results: the stars a won level earns, the best money kept per level,
// and the end panel's words, through the real game scene.
#include <gtest/gtest.h>

#include "front_end/career_results.h"
#include "front_end/settings_keys.h"
#include "platform/render/render.h"
#include "session/main_game_controller.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

TEST(CareerStars, GoalThenOneAndAQuarterThenOneAndAHalfTimesTheGoal) {
    struct Case {
        int money, goal, stars;
    };
    const Case cases[] = {{79, 80, 0}, {80, 80, 1}, {99, 80, 1}, {100, 80, 2}, {119, 80, 2},
                          {120, 80, 3}, {5000, 80, 3}, {1874, 1500, 1}, {1875, 1500, 2}, {2250, 1500, 3}};
    for (const Case& c : cases) EXPECT_EQ(careerStars(c.money, c.goal), c.stars) << c.money << " of " << c.goal;
    EXPECT_EQ(starText(2), "\u2605\u2605\u2606");
}

// A career level of the game scene whose money is set to `money` before the end is judged.
struct Level {
    std::unique_ptr<Engine> e = test::makeEngine();
    void play(int id, int goal, int seconds, int money) {
        SettingsStore& s = e->settings();
        s.setString(keys::kGameMode, keys::kModeCareer);
        s.setInt(keys::kCareerLevelId, id);
        s.setInt(keys::kCareerGoalBallance, goal);
        s.setInt(keys::kCareerAvailableTime, seconds);
        s.setInt(keys::kAvailableProducts, 1);
        s.setInt(keys::careerProduct(0), 1);
        test::loadGameScene(*e, "Game-vx");
        e->runFrame();
        MainGameController::totalMoneyMade = money;
        test::runFrames(*e, seconds * 50 + 5);
        ASSERT_TRUE(MainGameController::gameIsFinished);
    }
    std::string text(const std::string& name) {
        GameObject* o = test::byName(*e, name);
        return o && o->get<TextMesh>() ? o->get<TextMesh>()->text : "<missing " + name + ">";
    }
    int stored(const std::string& key) { return e->settings().has(key) ? e->settings().getInt(key) : -1; }
};

TEST(CareerResults, AWinStoresTheBestAndStarsAndTheEndPanelSaysSo) {
    Level l;
    l.play(3, 80, 2, 100);
    EXPECT_EQ(l.text("EndTitle"), "Level 3 won");
    EXPECT_EQ(l.text("EndMoney"), "$100 of a $80 goal");
    EXPECT_EQ(l.text("EndStars"), starText(2) + "  New best!");
    EXPECT_EQ(l.stored(keys::careerBest(3)), 100);
    EXPECT_EQ(l.stored(keys::careerStars(3)), 2);
    EXPECT_EQ(l.stored(keys::careerBest(2)), -1) << "other levels untouched";

    // A weaker win keeps the best and its stars; a stronger one beats both.
    l.play(3, 80, 2, 85);
    EXPECT_EQ(l.text("EndStars"), starText(1));
    EXPECT_EQ(l.stored(keys::careerBest(3)), 100);
    EXPECT_EQ(l.stored(keys::careerStars(3)), 2);
    l.play(3, 80, 2, 130);
    EXPECT_EQ(l.text("EndStars"), starText(3) + "  New best!");
    EXPECT_EQ(l.stored(keys::careerBest(3)), 130);
    EXPECT_EQ(l.stored(keys::careerStars(3)), 3);
}

TEST(CareerResults, ALostLevelSaysTimesUpAndStoresNothing) {
    Level l;
    l.play(4, 600, 2, 20);
    EXPECT_EQ(l.text("EndTitle"), "Time's up");
    EXPECT_EQ(l.text("EndMoney"), "$20 of a $600 goal");
    EXPECT_EQ(l.text("EndStars"), starText(0));
    EXPECT_EQ(l.stored(keys::careerBest(4)), -1);
    EXPECT_EQ(l.stored(keys::careerStars(4)), -1);
    // Lost after an earlier win: the earlier stars are shown as the best.
    l.e->settings().setInt(keys::careerBest(4), 700);
    l.e->settings().setInt(keys::careerStars(4), 1);
    l.play(4, 600, 2, 20);
    EXPECT_EQ(l.text("EndStars"), "Best: " + starText(1));
    EXPECT_EQ(l.stored(keys::careerBest(4)), 700);
}

}  // namespace
}  // namespace sh
