// The sound-effects volume: stored beside the music volume, shown by its
// slider when the settings panel opens, applied to every effect (one-shot
// sources) and not to the music, before the first scene and when it moves.
#include <gtest/gtest.h>

#include "front_end/main_menu_script.h"
#include "front_end/settings_keys.h"
#include "front_end/sound_settings.h"
#include "platform/audio/audio.h"
#include "platform/core/registry.h"
#include "platform/ui/ui.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

struct Menu {
    std::unique_ptr<Engine> e;
    explicit Menu(std::optional<float> sfx, float music = 0.4f) {
        test::EngineOptions o;
        o.settingsPath = test::tempPath("sound_settings.db");
        std::remove(o.settingsPath.c_str());
        {
            auto writer = test::makeEngine(o);  // a store written by an earlier run
            if (sfx) writer->settings().setFloat(keys::kSfxVolume, *sfx);
            writer->settings().setFloat(keys::kMusicVolume, music);
            writer->settings().flush();
        }
        e = test::makeEngine(o);  // its startup hooks read the store
    }
    UiSlider* slider(const std::string& name) { return test::byName(*e, name)->get<UiSlider>(); }
    void openSettings() {
        test::tapObject(*e, test::byName(*e, "Btn-Settings"));
        e->runFrame();
    }
};

TEST(EffectsVolume, AStoreWithoutTheKeyPlaysEffectsAtFullVolume) {
    Menu m(std::nullopt);
    EXPECT_EQ(m.e->audio().effectsVolume(), 1.0f);
    test::loadGameScene(*m.e, "Menu-vx");
    m.openSettings();
    EXPECT_EQ(m.slider("EffectsSlider")->value, 1.0f);
    EXPECT_FALSE(m.e->settings().has(keys::kSfxVolume)) << "nothing written until the player moves it";
}

TEST(EffectsVolume, TheStoredVolumeIsAppliedBeforeTheFirstSceneAndShownWhenThePanelOpens) {
    Menu m(0.25f, 0.6f);
    EXPECT_EQ(m.e->audio().effectsVolume(), 0.25f) << "every scene, not only the menu";
    test::loadGameScene(*m.e, "Menu-vx");
    m.e->runFrame();
    m.openSettings();
    EXPECT_EQ(m.slider("EffectsSlider")->value, 0.25f);
    EXPECT_EQ(m.slider("MusicSlider")->value, 0.6f);
}

TEST(EffectsVolume, MovingTheSliderScalesEveryEffectButNotTheMusicAndIsStored) {
    Menu m(0.25f);
    test::loadGameScene(*m.e, "Menu-vx");
    m.openSettings();
    m.slider("EffectsSlider")->setValue(0.7f);
    m.e->runFrame();
    EXPECT_EQ(m.e->audio().effectsVolume(), 0.7f);
    EXPECT_EQ(m.e->settings().getFloat(keys::kSfxVolume), 0.7f);
    GameObject* o = m.e->createObject("Sounds");
    auto* effect = o->add<AudioSource>();
    effect->volume = 0.5f;
    auto* music = o->add<AudioSource>();
    music->volume = 0.5f;
    music->loop = true;
    EXPECT_FLOAT_EQ(m.e->audio().gain(*effect), 0.35f);
    EXPECT_FLOAT_EQ(m.e->audio().gain(*music), 0.5f);
    // The music slider still drives the music alone.
    EXPECT_EQ(test::byName(*m.e, "Music")->get<AudioSource>()->volume, m.slider("MusicSlider")->value);
    // A stored value outside 0..1 is held to it.
    m.e->settings().setFloat(keys::kSfxVolume, 7.0f);
    EXPECT_EQ(storedEffectsVolume(m.e->settings()), 1.0f);
    m.e->settings().setFloat(keys::kSfxVolume, -1.0f);
    EXPECT_EQ(storedEffectsVolume(m.e->settings()), 0.0f);
}

}  // namespace
}  // namespace sh
