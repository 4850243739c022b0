// A store written before the guide, the results and the effects volume had
// keys of their own still plays: every new key reads its default, nothing is
// lost, and the new keys are written only when their moment comes.
#include <gtest/gtest.h>

#include "front_end/career_level_setup.h"
#include "front_end/career_results.h"
#include "front_end/settings_keys.h"
#include "platform/audio/audio.h"
#include "platform/render/render.h"
#include "session/first_order_guide.h"
#include "session/main_game_controller.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

TEST(OldStore, PlaysWithEveryNewKeyAtItsDefault) {
    test::EngineOptions o;
    o.settingsPath = test::tempPath("old_store.db");
    std::remove(o.settingsPath.c_str());
    {
        auto writer = test::makeEngine(o);
        SettingsStore& s = writer->settings();
        s.setInt(keys::kCoin, 420);
        s.setInt(keys::kPlayerMoney, 420);
        s.setInt(keys::kUserLevelAdvance, 2);
        s.setFloat(keys::kMusicVolume, 0.3f);
        s.setInt(keys::shopItem(1), 1);
        s.setInt(keys::kPolicyAgreed, 1);
        s.flush();
    }
    auto e = test::makeEngine(o);
    EXPECT_EQ(e->audio().effectsVolume(), 1.0f) << "effects as loud as they always were";

    test::loadGameScene(*e, "LevelSelection-vx");
    e->runFrame();
    for (int id : {1, 2, 3}) {
        auto* level = test::byName(*e, "Level" + std::to_string(id))->get<CareerLevelSetup>();
        EXPECT_EQ(level->label.component()->text, std::to_string(id));
        EXPECT_EQ(level->starsLabel.component()->text, starText(0)) << "open, not yet won with a record";
    }

    // The guide shows once for a player who never saw it; the level plays and its win is recorded.
    SettingsStore& s = e->settings();
    s.setString(keys::kGameMode, keys::kModeCareer);
    s.setInt(keys::kCareerLevelId, 3);
    s.setInt(keys::kCareerGoalBallance, 100);
    s.setInt(keys::kCareerAvailableTime, 60);
    s.setInt(keys::kCareerPrize, 50);
    s.setInt(keys::kAvailableProducts, 1);
    s.setInt(keys::careerProduct(0), 1);
    test::loadGameScene(*e, "Game-vx");
    e->runFrame();
    EXPECT_TRUE(test::byName(*e, "FirstOrderGuide")->activeInHierarchy());
    MainGameController::totalMoneyMade = 160;
    e->runFrame();
    ASSERT_TRUE(MainGameController::gameIsFinished);
    EXPECT_EQ(s.getInt(keys::careerBest(3)), 160);
    EXPECT_EQ(s.getInt(keys::careerStars(3)), 3);
    EXPECT_EQ(s.getInt(keys::kUserLevelAdvance), 3);
    EXPECT_EQ(s.getInt(keys::kCoin), 470);
    EXPECT_EQ(s.getInt(keys::shopItem(1)), 1);
    EXPECT_EQ(s.getFloat(keys::kMusicVolume), 0.3f);
    EXPECT_FALSE(s.has(keys::kSfxVolume));
}

}  // namespace
}  // namespace sh
