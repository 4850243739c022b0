/*
 * Runs the menu: start loads stored settings into the sliders and labels, update carries slider
 * positions on to the audio and the store, and the button handlers swap panels or load another
 * scene. The handlers share playTap for the sound and switchPanel for the change of view. start
 * has to fill the sliders before the first update, because update takes their positions as the
 * player's choice and writes the music volume back each frame.
 */
#include "front_end/main_menu_script.h"

#include "ads/korvel_sdk.h"
#include "front_end/settings_keys.h"
#include "front_end/sound_settings.h"
#include "front_end/wallet.h"
#include "platform/audio/audio.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/settings/settings_store.h"
#include "platform/system/app_services.h"
#include "platform/ui/ui.h"

namespace sh {

namespace {
constexpr int kStartingCoins = 100;
constexpr const char* kAppDetailsPath = "/store/apps/details?id=";
constexpr const char* kDeveloperPath = "/store/apps/developer?id=";

// Store names go into the query with spaces written as '+'.
std::string plusForSpaces(std::string s) {
    // Spaces are the one character replaced, so "A B" becomes "A+B" and an id must otherwise be
    // fit for a URL as it stands.
    for (char& c : s)
        if (c == ' ') c = '+';
    return s;
}
}  // namespace

void MainMenuScript::fields(FieldVisitor& f) {
    f("exitpanel", exitpanel);
    f("settingpanel", settingpanel);
    f("mainmenu", mainmenu);
    f("rateuspanel", rateuspanel);
    f("buttonAnimationSpeed", buttonAnimationSpeed);
    f("MainMenuSound", MainMenuSound);
    f("tapSfx", tapSfx);
    f("soundslider", soundslider);
    f("sfxslider", sfxslider);
    f("howToPlayLabel", howToPlayLabel);
    f("tapToMoveLabel", tapToMoveLabel);
}

// Each string is the name a button is bound by, so it has to stay in step with the scene even if
// the C++ method is renamed.
void MainMenuScript::methods(MethodTable& m) {
    m("PlayButton", [this] { PlayButton(); });
    m("settingbtn", [this] { settingbtn(); });
    m("settingbtn_ok", [this] { settingbtn_ok(); });
    m("rateusbtn", [this] { rateusbtn(); });
    m("rateus_later", [this] { rateus_later(); });
    m("rateus_rate", [this] { rateus_rate(); });
    m("shopbtn", [this] { shopbtn(); });
    m("buycoinsbtn", [this] { buycoinsbtn(); });
    m("moreappbtn", [this] { moreappbtn(); });
    m("gameexitbtn", [this] { gameexitbtn(); });
    m("gameexit_yes", [this] { gameexit_yes(); });
    m("gameexit_no", [this] { gameexit_no(); });
    m("howtoplaybtn", [this] { howtoplaybtn(); });
    m("taptomovebtn", [this] { taptomovebtn(); });
}

void MainMenuScript::awake() { engine().time().setTimeScale(1); }

void MainMenuScript::start() {
    SettingsStore& s = engine().settings();
    // A balance of 0 brings the coins at any start of the menu, not just the first.
    if (wallet::balance(s) == 0) wallet::set(s, kStartingCoins);
    // "SOUND" is read as a float (2.0) or else as an int (1): a float is no mistake here.
    const bool soundIsFloat = s.typeOf(keys::kSound) == SettingsStore::Type::Float;
    // A float 2.0 sets the music to half volume and an int 1 to full; other values leave the
    // stored volume alone. This comes before showStoredVolumes so that the slider picks up the
    // result.
    if (soundIsFloat && s.getFloat(keys::kSound) == 2.0f)
        s.setFloat(keys::kMusicVolume, 0.5f);
    else if (!soundIsFloat && s.getInt(keys::kSound) == 1)
        s.setFloat(keys::kMusicVolume, 1.0f);
    showStoredVolumes();
    applyStoredEffectsVolume(engine());
    if (UiText* label = tapToMoveLabel.component())
        label->setText(tapToMoveText(engine().texts(), s.getInt(keys::kTapToMove) == 1));
}

// Both sliders show what is stored, when the scene starts and when the settings panel opens.
void MainMenuScript::showStoredVolumes() {
    SettingsStore& s = engine().settings();
    if (UiSlider* slider = soundslider.component()) slider->setValue(s.getFloat(keys::kMusicVolume));
    if (UiSlider* slider = sfxslider.component()) slider->setValue(storedEffectsVolume(s));
}

void MainMenuScript::update() {
    // The engine's current effects volume serves as the last known value, so no separate copy of
    // the slider position is kept.
    if (UiSlider* effects = sfxslider.component(); effects && effects->value != engine().audio().effectsVolume()) {
        // Written when it moves, not every frame: the store holds what the player set.
        engine().audio().setEffectsVolume(effects->value);
        // Stores what the engine reports after the change, so the store matches the volume in use
        // rather than the raw slider value.
        engine().settings().setFloat(keys::kSfxVolume, engine().audio().effectsVolume());
    }
    // Handled before the early return below, so the back key works even when the music slider or
    // the music source is missing.
    if (engine().input().keyWentDown(Key::Escape)) backKey();
    UiSlider* slider = soundslider.component();
    AudioSource* music = MainMenuSound.component();
    if (!slider || !music) return;
    music->setVolume(slider->value);
    engine().settings().setFloat(keys::kMusicVolume, music->volume);
}

// Calls the same handlers as the buttons, so their side effects come along: leaving the settings
// this way also asks for the ad. On the exit panel the key returns to the menu instead of
// quitting. A panel that is missing or inactive counts as not shown.
void MainMenuScript::backKey() {
    auto shown = [](const ObjRef& panel) {
        GameObject* o = panel.get();
        return o && o->activeSelf();
    };
    if (shown(exitpanel))
        gameexit_no();
    else if (shown(settingpanel))
        settingbtn_ok();
    else if (shown(rateuspanel))
        rateus_later();
    else
        gameexitbtn();
}

void MainMenuScript::playTap() {
    if (AudioSource* tap = tapSfx.component()) tap->play();
}

// Touches just the two panels it is given, so a caller must pass the one on screen as `from` or
// two would be visible together. A missing panel is skipped and the other one still switches.
void MainMenuScript::switchPanel(const ObjRef& from, const ObjRef& to) {
    if (GameObject* o = from.get()) o->setActive(false);
    if (GameObject* o = to.get()) o->setActive(true);
}

std::string MainMenuScript::appPageUrl() const {
    const std::string base = engine().buildString("storeBaseUrl"), id = engine().buildString("appStoreId");
    // Either missing setting yields "", which openStorePage takes as the sign to open nothing. The
    // path begins with a slash, so the base address is expected without one at its end.
    if (base.empty() || id.empty()) return "";
    return base + kAppDetailsPath + plusForSpaces(id);
}

std::string MainMenuScript::developerPageUrl() const {
    const std::string base = engine().buildString("storeBaseUrl"), id = engine().buildString("developerStoreId");
    if (base.empty() || id.empty()) return "";
    return base + kDeveloperPath + plusForSpaces(id);
}

void MainMenuScript::openStorePage(const std::string& url) {
    // Returns normally after the warning, so a caller such as rateus_rate still goes on to close
    // its panel.
    if (url.empty()) {
        engine().log().warning(
            "data/build.json needs \"storeBaseUrl\", \"appStoreId\" and \"developerStoreId\" "
            "for the store pages; nothing opened");
        return;
    }
    engine().app().openUrl(url);
}

void MainMenuScript::PlayButton() {
    playTap();
    // Free play is the starting choice; the mode scene overwrites it if the player picks career.
    engine().settings().setString(keys::kGameMode, keys::kModeFreeplay);
    engine().scenes().load("mode");
}

void MainMenuScript::settingbtn() {
    playTap();
    showStoredVolumes();
    switchPanel(mainmenu, settingpanel);
}

void MainMenuScript::howtoplaybtn() {
    playTap();
    // Clears the stored flag; the label change below is just the visible answer to the tap, and
    // start does not set that text again.
    engine().settings().setInt(keys::kGuideDone, 0);
    // Its own text from now on, also when the player then picks another language.
    if (UiText* label = howToPlayLabel.component()) {
        label->textId.id = "Menu-vx/guideOn";
        label->localize(engine().texts());
    }
}

void MainMenuScript::taptomovebtn() {
    playTap();
    SettingsStore& s = engine().settings();
    // Just the value 1 counts as on, the same test start uses for the label, so a stored 1 becomes
    // 0 and anything else becomes 1.
    const bool on = s.getInt(keys::kTapToMove) != 1;
    s.setInt(keys::kTapToMove, on ? 1 : 0);
    if (UiText* label = tapToMoveLabel.component()) label->setText(tapToMoveText(engine().texts(), on));
}

void MainMenuScript::settingbtn_ok() {
    playTap();
    // Without an SDK instance the ad is skipped and the panel closes all the same.
    if (KorvelSDK* sdk = KorvelSDK::get()) sdk->ShowInterestitial();
    switchPanel(settingpanel, mainmenu);
}

void MainMenuScript::rateusbtn() {
    playTap();
    switchPanel(mainmenu, rateuspanel);
}

void MainMenuScript::rateus_later() {
    playTap();
    switchPanel(rateuspanel, mainmenu);
}

void MainMenuScript::rateus_rate() {
    playTap();
    openStorePage(appPageUrl());
    // The panel closes whether or not a store page could be opened, so the player comes back to
    // the menu.
    switchPanel(rateuspanel, mainmenu);
}

void MainMenuScript::shopbtn() {
    playTap();
    engine().scenes().load("Shop-vx");
}

void MainMenuScript::buycoinsbtn() {
    playTap();
    engine().scenes().load("BuyCoinPack-vx");
}

void MainMenuScript::moreappbtn() {
    playTap();
    openStorePage(developerPageUrl());
}

void MainMenuScript::gameexitbtn() {
    playTap();
    // Asked for when the exit question comes up, not after the answer, since gameexit_yes goes
    // straight to quitting.
    if (KorvelSDK* sdk = KorvelSDK::get()) sdk->ShowVexaAd();
    switchPanel(mainmenu, exitpanel);
}

void MainMenuScript::gameexit_yes() {
    playTap();
    engine().app().quit();
}

void MainMenuScript::gameexit_no() {
    playTap();
    switchPanel(exitpanel, mainmenu);
}

SH_REGISTER_COMPONENT(MainMenuScript);

}  // namespace sh
