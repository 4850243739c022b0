// A stored value of another type than the game reads it as (an older build, another
// program, a --set with the wrong letter) reads exactly as an absent key, whatever
// the key's own absent value is, and the log says so once per key.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "front_end/career_level_setup.h"
#include "front_end/career_map_manager.h"
#include "front_end/career_results.h"
#include "front_end/settings_keys.h"
#include "platform/audio/audio.h"
#include "platform/ui/ui.h"
#include "session/main_game_controller.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

struct Case {
    const char* name;
    std::function<void(SettingsStore&)> store;  // written by an earlier run
    std::vector<std::string> warned;            // the keys warned about, once each
    std::function<void(Engine&)> play;          // loads a scene and checks the absent behaviour
};

UiSlider* slider(Engine& e, const char* name) { return test::byName(e, name)->get<UiSlider>(); }

void openMenuSettings(Engine& e) {
    test::loadGameScene(e, "Menu-vx");
    e.runFrame();
    test::tapObject(e, test::byName(e, "Btn-Settings"));
    e.runFrame();
}

// Effects at full volume and the slider showing it: never muted behind a slider at 0.
void effectsAtFullVolume(Engine& e) {
    EXPECT_EQ(e.audio().effectsVolume(), 1.0f) << "before the first scene";
    openMenuSettings(e);
    EXPECT_EQ(slider(e, "EffectsSlider")->value, 1.0f);
    test::runFrames(e, 20);
    EXPECT_EQ(e.audio().effectsVolume(), 1.0f);
}

void careerLevel(SettingsStore& s) {
    s.setString(keys::kGameMode, keys::kModeCareer);
    storeCareerLevel(s, {3, 50, 100, 60, false, {1}});
}

const Case kCases[] = {
    {"sfxvolume as an int",
     [](SettingsStore& s) { s.setInt(keys::kSfxVolume, 0); },
     {keys::kSfxVolume},
     effectsAtFullVolume},
    {"sfxvolume as text",
     [](SettingsStore& s) { s.setString(keys::kSfxVolume, "0.5"); },
     {keys::kSfxVolume},
     effectsAtFullVolume},
    {"musicvolume as text",
     [](SettingsStore& s) { s.setString(keys::kMusicVolume, "0.8"); },
     {keys::kMusicVolume},
     [](Engine& e) {
         openMenuSettings(e);
         EXPECT_EQ(slider(e, "MusicSlider")->value, 0.0f);
         EXPECT_EQ(e.settings().getFloat(keys::kMusicVolume), 0.0f) << "the menu writes the slider's value";
     }},
    {"gameMode as an int",
     [](SettingsStore& s) { s.setInt(keys::kGameMode, 1); },
     {keys::kGameMode},
     [](Engine& e) {
         test::loadGameScene(e, "Game-vx");
         test::runFrames(e, 200);
         EXPECT_EQ(MainGameController::gameMode, keys::kModeFreeplay);
         EXPECT_EQ(test::timesInLog(e, "neither"), 0) << "absent, not an unknown mode";
     }},
    {"userLevelAdvance as text",
     [](SettingsStore& s) { s.setString(keys::kUserLevelAdvance, "29"); },
     {keys::kUserLevelAdvance},
     [](Engine& e) {
         test::loadGameScene(e, "LevelSelection-vx");
         test::runFrames(e, 5);
         EXPECT_EQ(CareerMapManager::userLevelAdvance, 0);
         EXPECT_FALSE(test::byName(e, "Level1")->get<CareerLevelSetup>()->locked());
         EXPECT_TRUE(test::byName(e, "Level2")->get<CareerLevelSetup>()->locked());
     }},
    {"guideDone as a float",
     [](SettingsStore& s) { s.setFloat(keys::kGuideDone, 1.0f); },
     {keys::kGuideDone},
     [](Engine& e) {
         test::loadGameScene(e, "Game-vx");
         e.runFrame();
         EXPECT_TRUE(test::byName(e, "FirstOrderGuide")->activeInHierarchy()) << "a store that never ended the guide";
     }},
    {"a level's best as text",
     [](SettingsStore& s) {
         careerLevel(s);
         s.setInt(keys::kGuideDone, 1);
         s.setString(keys::careerBest(3), "900");
         s.setString(keys::careerStars(3), "3");
     },
     {"careerBest_3", "careerStars_3"},
     [](Engine& e) {
         test::loadGameScene(e, "Game-vx");
         e.runFrame();
         MainGameController::totalMoneyMade = 110;
         e.runFrame();
         ASSERT_TRUE(MainGameController::gameIsFinished);
         EXPECT_EQ(e.settings().getInt(keys::careerBest(3)), 110) << "the first win of the level is its best";
         // Won with the whole time left: three stars, written over the text as an int.
         EXPECT_EQ(e.settings().typeOf(keys::careerStars(3)), SettingsStore::Type::Int);
         EXPECT_EQ(e.settings().getInt(keys::careerStars(3)), 3);
     }},
    {"coin as text, read every frame",
     [](SettingsStore& s) { s.setString(keys::kCoin, "lots"); },
     {keys::kCoin},
     [](Engine& e) {
         test::loadGameScene(e, "BuyCoinPack-vx");
         test::runFrames(e, 50);
         EXPECT_EQ(test::byName(e, "CoinBar")->get<UiText>()->text, "0");
     }},
    // "SOUND" is read both ways on purpose (2.0 as a float, 1 as an int): neither warns.
    {"SOUND as a float",
     [](SettingsStore& s) { s.setFloat(keys::kSound, 2.0f); },
     {},
     [](Engine& e) {
         openMenuSettings(e);
         EXPECT_EQ(slider(e, "MusicSlider")->value, 0.5f);
     }},
    {"SOUND as an int",
     [](SettingsStore& s) { s.setInt(keys::kSound, 1); },
     {},
     [](Engine& e) {
         openMenuSettings(e);
         EXPECT_EQ(slider(e, "MusicSlider")->value, 1.0f);
     }},
};

TEST(StoredTypes, AValueOfAnotherTypeReadsAsAbsentWithOneWarning) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        test::resetSharedFields();
        test::EngineOptions o;
        o.settingsPath = test::tempPath("stored_types.db");
        std::remove(o.settingsPath.c_str());
        {
            auto writer = test::makeEngine(o);
            c.store(writer->settings());
            writer->settings().flush();
        }
        auto e = test::makeEngine(o);
        c.play(*e);
        const std::string& log = e->log().captured();
        EXPECT_EQ(test::timesInLog(*e, "warning: "), static_cast<int>(c.warned.size())) << log;
        for (const std::string& key : c.warned)
            EXPECT_EQ(test::timesInLog(*e, "warning: stored setting \"" + key + "\""), 1) << log;
    }
}

}  // namespace
}  // namespace sh
