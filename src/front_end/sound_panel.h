#pragma once
// The music and effects volume controls of a panel (the main menu's settings,
// the game's pause panel): each slider shows its value beside it ("50%") and
// has a mute button. A mute sets the slider to 0 and keeps the volume it had
// ("musicvolumeBeforeMute", "sfxvolumeBeforeMute"); the same button, now
// reading "Unmute", gives it back (full volume when none was kept).
//
// With `drivesVolumes` (the pause panel, where no menu script does it) a
// slider that moves also sets the volume: the music slider "musicvolume" and
// the `music` source playing now, the effects slider every sound effect and
// "sfxvolume". Without it (the main menu, whose script drives both) the panel
// only shows and mutes. Whenever the panel opens, its sliders show what is
// stored.
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class AudioSource;
class UiButton;
class UiSlider;
class UiText;

class SoundPanel : public Component {
    SH_COMPONENT(SoundPanel)
public:
    Ref<UiSlider> musicSlider;
    Ref<UiSlider> effectsSlider;
    Ref<UiText> musicValue;
    Ref<UiText> effectsValue;
    Ref<UiText> musicMuteLabel;  // the words on the mute buttons
    Ref<UiText> effectsMuteLabel;
    Ref<AudioSource> music;  // optional: the music the music slider turns up and down
    bool drivesVolumes = false;

    void fields(FieldVisitor& f) override;
    void methods(MethodTable& m) override;
    void validate(Validation& v) override;
    void onEnable() override;
    void update() override;

    void muteMusic();
    void muteEffects();

    // "0%" to "100%", the slider's value in whole percent.
    static std::string percentText(float value);

private:
    void showStored();
    void toggleMute(Ref<UiSlider>& slider, const char* keptKey);
    void applyMoves();
    void showValues();
    float shownMusic_ = -1, shownEffects_ = -1;  // what the sliders held when last applied
};

}  // namespace sh
