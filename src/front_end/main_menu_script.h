#pragma once
// The main menu: four panels (the menu itself, settings, rate us, exit
// confirmation) of which one is shown at a time, the music volume slider, and
// the operations its UI buttons are bound to. Every operation first plays the
// tap sound. The music slider drives the menu music and "musicvolume" every
// frame; the effects slider beside it drives every sound effect and
// "sfxvolume". "How to play" has the first-order guide shown again.
// The device's back key leads back one panel the way the panel's own button
// does, and on the menu itself asks whether to quit (the exit panel).
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/text_table.h"

namespace sh {

class AudioSource;
class UiSlider;
class UiText;

class MainMenuScript : public Component {
    SH_COMPONENT(MainMenuScript)
public:
    ObjRef exitpanel;
    ObjRef settingpanel;
    ObjRef mainmenu;
    ObjRef rateuspanel;
    float buttonAnimationSpeed = 9;  // kept for the scenes; the menu does not animate buttons
    Ref<AudioSource> MainMenuSound;
    Ref<AudioSource> tapSfx;
    Ref<UiSlider> soundslider;
    Ref<UiSlider> sfxslider;
    Ref<UiText> howToPlayLabel;  // says so once the guide will show again
    Ref<UiText> tapToMoveLabel;  // "Tap to move: On" or "Off"

    void fields(FieldVisitor& f) override;
    void methods(MethodTable& m) override;
    void awake() override;
    void start() override;
    void update() override;

    void PlayButton();
    void settingbtn();
    void settingbtn_ok();
    void rateusbtn();
    void rateus_later();
    void rateus_rate();
    void shopbtn();
    void buycoinsbtn();
    void moreappbtn();
    void gameexitbtn();
    void gameexit_yes();
    void gameexit_no();
    void howtoplaybtn();
    // Turns "Tap to move" (stored "tapToMove") on or off.
    void taptomovebtn();
    static const std::string& tapToMoveText(const TextTable& texts, bool on) {
        return texts.text(on ? "tapToMove.on" : "tapToMove.off");
    }

    // The store pages, from the build settings ("" when a setting is missing).
    std::string appPageUrl() const;
    std::string developerPageUrl() const;

private:
    void playTap();
    void showStoredVolumes();
    void backKey();  // the device's back key: one panel back, or the exit panel
    void switchPanel(const ObjRef& from, const ObjRef& to);
    void openStorePage(const std::string& url);
};

}  // namespace sh
