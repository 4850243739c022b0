// The volume controls of the pause panel and of the main menu's settings: each
// slider shows its value and has a mute. On the pause panel they set the
// volumes themselves (the music playing, the effects, and the stored keys),
// written only when a slider moves.
#include <gtest/gtest.h>

#include "front_end/settings_keys.h"
#include "front_end/sound_panel.h"
#include "platform/audio/audio.h"
#include "platform/ui/ui.h"
#include "session/pause_manager.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// Brings the real game scene to its paused state, with the panel open, before the test body
// begins. Passing nullopt leaves the music key unwritten, which is how a fresh store looks; a
// number is stored before the scene loads.
struct Paused {
    std::unique_ptr<Engine> e;
    explicit Paused(std::optional<float> music) : e(test::makeEngine()) {
        // Marks the first-order guide as seen, as it would otherwise hold the session.
        e->settings().setInt(keys::kGuideDone, 1);
        if (music) e->settings().setFloat(keys::kMusicVolume, *music);
        test::loadGameScene(*e, "Game-vx");
        test::runFrames(*e, 5);
        e->input().push({InputEvent::Type::KeyDown, Vec2(0), Key::P});
        e->runFrame();
        e->input().push({InputEvent::Type::KeyUp, Vec2(0), Key::P});
        e->runFrame();
    }
    // Searches below "PauseSound" only, so names shared with other panels can't be mixed up.
    // ASSERT can't be used in a function that returns a value, so a missing part is reported by
    // name through EXPECT.
    GameObject* part(const std::string& name) {
        GameObject* o = test::byName(*e, "PauseSound")->findChild(name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    UiSlider* slider(const std::string& name) { return part(name)->get<UiSlider>(); }
    std::string text(const std::string& name) { return part(name)->get<UiText>()->text; }
    // The caption names what the next tap will do: "Mute" while there is sound, "Unmute" at zero.
    std::string muteText(const std::string& button) { return part(button)->findChild("Label")->get<UiText>()->text; }
    AudioSource* music() { return test::byName(*e, "GameController")->findChild("Music")->get<AudioSource>(); }
    // A finger that goes down on the slider at `share` of its width and lifts there.
    void slide(const std::string& name, float share) {
        // The rectangle holds x, y, width and height in that order. With x = 100 and width 200, a
        // share of 0.25 touches at x = 150, halfway up the slider.
        const Vec4 r = slider(name)->screenRect();
        const Vec2 at(r.x + share * r.z, r.y + r.w / 2);
        e->input().push({InputEvent::Type::TouchDown, at});
        e->runFrame();
        e->input().push({InputEvent::Type::TouchUp, at});
        test::runFrames(*e, 2);
    }
};

TEST(PauseSound, ThePanelShowsTheStoredVolumesAndTheirValues) {
    Paused p(0.5f);
    ASSERT_TRUE(PauseManager::isPaused);
    ASSERT_TRUE(p.part("MusicSlider")->activeInHierarchy());
    EXPECT_EQ(p.slider("MusicSlider")->value, 0.5f);
    EXPECT_EQ(p.text("MusicValue"), "50%");
    // Nothing was stored for the effects, so this is their default: full volume, unlike the music,
    // which starts at zero.
    EXPECT_EQ(p.slider("EffectsSlider")->value, 1.0f);
    EXPECT_EQ(p.text("EffectsValue"), "100%");
    EXPECT_EQ(p.muteText("Btn-MuteMusic"), "Mute");
}

TEST(PauseSound, MovingTheMusicSliderSetsTheMusicAndStoresIt) {
    Paused p(std::nullopt);
    EXPECT_EQ(p.text("MusicValue"), "0%") << "a fresh store's music is off";
    EXPECT_FALSE(p.e->settings().has(keys::kMusicVolume)) << "opening the panel writes nothing";
    p.slide("MusicSlider", 0.25f);
    // The slider turns a screen position into its own value, which may miss 0.25 slightly. The
    // tolerance covers that step only; the stored key and the playing source must then match the
    // slider exactly.
    const float v = p.slider("MusicSlider")->value;
    EXPECT_NEAR(v, 0.25f, 0.02f);
    EXPECT_EQ(p.e->settings().getFloat(keys::kMusicVolume), v);
    EXPECT_EQ(p.music()->volume, v);
    EXPECT_EQ(p.text("MusicValue"), SoundPanel::percentText(v));
    EXPECT_TRUE(PauseManager::isPaused) << "the slider is not a tap on the game";
}

TEST(PauseSound, TheEffectsMuteSilencesTheEffectsAndGivesTheirVolumeBack) {
    Paused p(std::nullopt);
    p.slide("EffectsSlider", 0.6f);
    // The value really reached, not the 0.6 aimed at, is what unmuting has to bring back.
    const float set = p.slider("EffectsSlider")->value;
    test::tapObject(*p.e, p.part("Btn-MuteEffects"));
    p.e->runFrame();
    EXPECT_EQ(p.slider("EffectsSlider")->value, 0.0f);
    EXPECT_EQ(p.e->audio().effectsVolume(), 0.0f);
    // While muted the stored key holds 0 as well, so the volume to give back has to be remembered
    // somewhere other than in this key.
    EXPECT_EQ(p.e->settings().getFloat(keys::kSfxVolume), 0.0f);
    EXPECT_EQ(p.text("EffectsValue"), "0%");
    EXPECT_EQ(p.muteText("Btn-MuteEffects"), "Unmute");
    test::tapObject(*p.e, p.part("Btn-MuteEffects"));
    p.e->runFrame();
    EXPECT_EQ(p.slider("EffectsSlider")->value, set);
    EXPECT_EQ(p.e->audio().effectsVolume(), set);
    EXPECT_EQ(p.e->settings().getFloat(keys::kSfxVolume), set);
    EXPECT_EQ(p.muteText("Btn-MuteEffects"), "Mute");
}

TEST(PauseSound, UnmutingWhatWasNeverMutedGivesFullVolume) {
    Paused p(std::nullopt);
    // A fresh store's music is at zero without anyone having muted it, so the button already
    // offers to unmute. With no earlier volume to return to, the tap goes to 1.
    EXPECT_EQ(p.muteText("Btn-MuteMusic"), "Unmute");
    test::tapObject(*p.e, p.part("Btn-MuteMusic"));
    p.e->runFrame();
    EXPECT_EQ(p.slider("MusicSlider")->value, 1.0f);
    EXPECT_EQ(p.e->settings().getFloat(keys::kMusicVolume), 1.0f);
}

TEST(PauseSound, TheMenusSettingsPanelShowsValuesAndMutesToo) {
    auto e = test::makeEngine();
    // Neither the default 0 nor the full volume of a first unmute, so getting 0.3 back at the end
    // can only come from the remembered value.
    e->settings().setFloat(keys::kMusicVolume, 0.3f);
    test::loadGameScene(*e, "Menu-vx");
    test::runFrames(*e, 2);
    test::tapObject(*e, test::byName(*e, "Btn-Settings"));
    e->runFrame();
    GameObject* panel = test::byName(*e, "SettingPanel");
    ASSERT_TRUE(panel->activeInHierarchy());
    EXPECT_EQ(panel->findChild("MusicValue")->get<UiText>()->text, "30%");
    EXPECT_EQ(panel->findChild("EffectsValue")->get<UiText>()->text, "100%");
    test::tapObject(*e, panel->findChild("Btn-MuteMusic"));
    // The stored key is checked after the tap as well as the slider, because here the menu's
    // script copies the slider's value into the settings.
    test::runFrames(*e, 2);
    EXPECT_EQ(panel->findChild("MusicSlider")->get<UiSlider>()->value, 0.0f);
    EXPECT_EQ(e->settings().getFloat(keys::kMusicVolume), 0.0f) << "the menu's script stores what the slider holds";
    EXPECT_EQ(panel->findChild("MusicValue")->get<UiText>()->text, "0%");
    test::tapObject(*e, panel->findChild("Btn-MuteMusic"));
    test::runFrames(*e, 2);
    EXPECT_EQ(e->settings().getFloat(keys::kMusicVolume), 0.3f);
}

TEST(PauseSound, PercentTextRoundsToWholePercent) {
    struct Case {
        float v;
        const char* text;
    };
    // 0.254 is 25.4 and rounds down to 25, 0.996 is 99.6 and rounds up to 100. Values outside 0 to
    // 1 are held at the ends: -1 gives 0% and 2 gives 100%.
    for (const Case& c : {Case{0, "0%"}, Case{1, "100%"}, Case{0.5f, "50%"}, Case{0.254f, "25%"}, Case{0.996f, "100%"},
                          Case{-1, "0%"}, Case{2, "100%"}})
        EXPECT_EQ(SoundPanel::percentText(c.v), c.text) << c.v;
}

}  // namespace
}  // namespace sh
