/*
 * Ties two volume sliders to the stored settings, the audio output and their labels. Enabling the
 * panel loads the sliders from the store and remembers the values shown. From then on, a slider
 * that differs from its remembered value counts as moved, whether the player dragged it or a mute
 * button set it, and applyMoves passes the change on when drivesVolumes is set. The labels are
 * drawn from the sliders, not from the store.
 */
#include "front_end/sound_panel.h"

#include <cmath>

#include "front_end/settings_keys.h"
#include "front_end/sound_settings.h"
#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/ui.h"

namespace sh {

namespace {
constexpr float kUnmuteDefault = 1.0f;
constexpr const char* kMuteTextId = "sound.mute";
constexpr const char* kUnmuteTextId = "sound.unmute";
}  // namespace

void SoundPanel::fields(FieldVisitor& f) {
    f("musicSlider", musicSlider);
    f("effectsSlider", effectsSlider);
    f("musicValue", musicValue);
    f("effectsValue", effectsValue);
    f("musicMuteLabel", musicMuteLabel);
    f("effectsMuteLabel", effectsMuteLabel);
    f("music", music);
    f("drivesVolumes", drivesVolumes);
}

void SoundPanel::methods(MethodTable& m) {
    m("muteMusic", [this] { muteMusic(); });
    m("muteEffects", [this] { muteEffects(); });
}

void SoundPanel::validate(Validation& v) {
    if (!musicSlider) v.fail("musicSlider", "names the music volume slider");
    if (!effectsSlider) v.fail("effectsSlider", "names the effects volume slider");
}

// Rounds to a whole percent: 0.25 gives "25%" and 0.004 gives "0%". NaN is caught first because
// clamp would let it through and lround has no defined result for it.
std::string SoundPanel::percentText(float value) {
    const float v = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    return std::to_string(static_cast<int>(std::lround(v * 100))) + "%";
}

// The order matters: showValues reads the sliders, so they must hold the stored volumes first.
void SoundPanel::onEnable() {
    showStored();
    showValues();
}

void SoundPanel::showStored() {
    SettingsStore& s = engine().settings();
    if (UiSlider* m = musicSlider.component()) m->setValue(s.getFloat(keys::kMusicVolume));
    if (UiSlider* e = effectsSlider.component()) e->setValue(storedEffectsVolume(s));
    // Read back from the slider instead of the store, so a value the slider adjusted on setting is
    // not mistaken for a move. -1 stands for a missing slider.
    shownMusic_ = musicSlider.component() ? musicSlider.component()->value : -1;
    shownEffects_ = effectsSlider.component() ? effectsSlider.component()->value : -1;
}

void SoundPanel::update() {
    if (drivesVolumes) applyMoves();
    showValues();
}

// Only what moved is written: the store holds what the player set, and a panel that opens
// and closes again changes nothing.
void SoundPanel::applyMoves() {
    SettingsStore& s = engine().settings();
    if (UiSlider* m = musicSlider.component(); m && m->value != shownMusic_) {
        shownMusic_ = m->value;
        if (AudioSource* src = music.component()) src->setVolume(m->value);
        s.setFloat(keys::kMusicVolume, m->value);
    }
    if (UiSlider* e = effectsSlider.component(); e && e->value != shownEffects_) {
        shownEffects_ = e->value;
        engine().audio().setEffectsVolume(e->value);
        // Stores the volume the audio engine reports after the change, not the raw slider value.
        s.setFloat(keys::kSfxVolume, engine().audio().effectsVolume());
    }
}

void SoundPanel::showValues() {
    const TextTable& texts = engine().texts();
    auto show = [&texts](Ref<UiSlider>& slider, Ref<UiText>& value, Ref<UiText>& mute) {
        UiSlider* sl = slider.component();
        if (!sl) return;
        // Text is set only when it differs, so an unchanged label is left alone from frame to
        // frame.
        if (UiText* t = value.component(); t && t->text != percentText(sl->value)) t->setText(percentText(sl->value));
        if (UiText* t = mute.component()) {
            const std::string& words = texts.text(sl->value > 0 ? kMuteTextId : kUnmuteTextId);
            if (t->text != words) t->setText(words);
        }
    };
    show(musicSlider, musicValue, musicMuteLabel);
    show(effectsSlider, effectsValue, effectsMuteLabel);
}

// Muting keeps the current value under keptKey and sets the slider to 0; the next press brings it
// back, so 0.6 goes to 0 and then to 0.6 again. A slider the player dragged to 0 counts as muted
// too, and returns to the value kept by the last mute, or to full volume if none was stored.
void SoundPanel::toggleMute(Ref<UiSlider>& slider, const char* keptKey) {
    UiSlider* sl = slider.component();
    if (!sl) return;
    SettingsStore& s = engine().settings();
    if (sl->value > 0) {
        s.setFloat(keptKey, sl->value);
        sl->setValue(0);
    } else {
        const float kept = s.has(keptKey) ? s.getFloat(keptKey) : kUnmuteDefault;
        // A kept value of 0 would leave the unmute without effect, so full volume takes its place.
        sl->setValue(kept > 0 ? kept : kUnmuteDefault);
    }
    if (drivesVolumes) applyMoves();
    showValues();
}

void SoundPanel::muteMusic() { toggleMute(musicSlider, keys::kMusicVolumeBeforeMute); }
void SoundPanel::muteEffects() { toggleMute(effectsSlider, keys::kSfxVolumeBeforeMute); }

SH_REGISTER_COMPONENT(SoundPanel);

}  // namespace sh
