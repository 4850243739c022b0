// The whole career road, headless, through the real scenes: main menu, mode
// selection, career map, level 1 played and won by the game's bot, and the
// map again with level 2 open and pulsing and the prize in both balances.
#include <gtest/gtest.h>

#include "bot/cook_bot.h"
#include "effects/heart_beat_animation_effect.h"
#include "front_end/career_level_setup.h"
#include "front_end/career_map_manager.h"
#include "front_end/career_results.h"
#include "front_end/settings_keys.h"
#include "platform/core/scene_manager.h"
#include "platform/physics/physics.h"
#include "platform/settings/settings_store.h"
#include "session/main_game_controller.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// Plays the road as one test on one engine, moving between scenes with simulated taps on named
// objects and a bounded wait for the next scene. Flow owns the engine and looks objects up in
// whatever scene is active, so a pointer from obj must not outlive a scene change; what is needed
// later is copied first. Progress, coins and results pass between scenes through the engine's
// settings store, and the outcome of the played level is also read from MainGameController's
// static fields.
struct Flow {
    std::unique_ptr<Engine> e = test::makeEngine();
    // A missing object fails the test without stopping it, since a function that returns a value
    // can't use ASSERT. Null still comes back, so check the result as tap does.
    GameObject* obj(const std::string& name) {
        GameObject* o = test::byName(*e, name);
        EXPECT_NE(o, nullptr) << name << " in " << e->scenes().activeName();
        return o;
    }
    void tap(const std::string& name) {
        if (GameObject* o = obj(name)) test::tapObject(*e, o);
    }
    // The wait is bounded in frames, so it can't hang. ASSERT_EQ leaves just this helper: the
    // calling test goes on after a failed wait.
    void waitForScene(const std::string& name, int maxFrames) {
        for (int i = 0; i < maxFrames && e->scenes().activeName() != name; ++i) e->runFrame();
        ASSERT_EQ(e->scenes().activeName(), name);
    }
};

TEST(CareerFlow, FromTheMenuThroughLevelOneWonBackToTheMapWithLevelTwoOpen) {
    Flow f;
    test::loadGameScene(*f.e, "Menu-vx");
    f.e->runFrame();
    EXPECT_EQ(f.e->settings().getInt(keys::kCoin), 100);
    f.tap("Btn-Play");
    f.waitForScene("mode", 5);
    f.tap("Btn-Career");
    f.waitForScene("LevelSelection-vx", 5);
    EXPECT_TRUE(f.obj("Level1")->get<HeartBeatAnimationEffect>()->enabled());
    EXPECT_EQ(f.obj("Level2")->get<CareerLevelSetup>()->label.component()->text, "") << "the padlock alone";
    const CareerLevel one = f.obj("Level1")->get<CareerLevelSetup>()->level();
    const int prize = one.levelPrize;
    const int goal = one.careerGoalBallance;

    f.tap("Level1");
    f.waitForScene("Game-vx", 20);
    EXPECT_EQ(MainGameController::gameMode, keys::kModeCareer);
    EXPECT_EQ(MainGameController::requiredBalance, goal);
    bot::CookBot::attach(*f.e);
    // The bound is 150 s of game time at 0.02 s a frame (150 * 50 = 7500 frames), so a level that
    // doesn't finish fails at the ASSERT below instead of looping for good.
    for (int i = 0; i < 150 * 50 && !MainGameController::gameIsFinished; ++i) f.e->runFrame();
    ASSERT_TRUE(MainGameController::gameIsFinished);
    EXPECT_GE(MainGameController::totalMoneyMade, goal) << "won, not lost on time";
    EXPECT_EQ(f.e->settings().getInt(keys::kUserLevelAdvance), 1);
    EXPECT_EQ(f.e->settings().getInt(keys::kCoin), 100 + prize);
    EXPECT_EQ(f.e->settings().getInt(keys::kPlayerMoney), 100 + prize) << "one wallet";
    const int money = MainGameController::totalMoneyMade;
    EXPECT_EQ(f.e->settings().getInt(keys::careerBest(1)), money);
    // The stars of the time the clock showed at the win, with the level's own shares.
    const auto* controller = f.obj("GameController")->get<MainGameController>();
    // Read before End-Next, while the game scene and its controller still exist. The clock is
    // split over two fields: 1 and 25 make 85 s.
    const int secondsLeft = controller->minutes * 60 + controller->seconds;
    EXPECT_GT(secondsLeft, 0);
    const int stars = careerStars(secondsLeft, one.careerAvailableTime, {one.twoStarTimeShare, one.threeStarTimeShare});
    EXPECT_EQ(f.e->settings().getInt(keys::careerStars(1)), stars);
    EXPECT_EQ(f.e->settings().getInt(keys::careerBestTime(1)), secondsLeft);

    f.tap("End-Next");
    f.waitForScene("LevelSelection-vx", 60);
    // One level won leaves levels 1 and 2 open, and the pulse moves on to level 2, the first one
    // not yet won.
    EXPECT_EQ(CareerMapManager::userLevelAdvance, 1);
    for (int id : {1, 2})
        EXPECT_EQ(f.obj("Level" + std::to_string(id))->get<CareerLevelSetup>()->label.component()->text,
                  std::to_string(id));
    EXPECT_FALSE(f.obj("Level1")->get<HeartBeatAnimationEffect>()->enabled());
    EXPECT_TRUE(f.obj("Level2")->get<HeartBeatAnimationEffect>()->enabled());
    EXPECT_TRUE(f.obj("Level2")->get<BoxCollider>()->enabled());
    EXPECT_EQ(f.obj("Level3")->get<CareerLevelSetup>()->label.component()->text, "");
    // The map shows the stars of the win; a level not yet won shows three empty ones.
    EXPECT_EQ(f.obj("Level1")->get<CareerLevelSetup>()->starsLabel.component()->text, starText(stars));
    EXPECT_EQ(f.obj("Level2")->get<CareerLevelSetup>()->starsLabel.component()->text, starText(0));
    EXPECT_EQ(f.obj("Level3")->get<CareerLevelSetup>()->starsLabel.component()->text, "");
}

}  // namespace
}  // namespace sh
