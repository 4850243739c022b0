/*
 * Stores the mode the player picks and loads the scene that goes with it: the game for free play,
 * the level map for career, the menu on the way back. The mode is written before the scene is
 * requested, so the next scene can read it.
 */
#include "front_end/modeselection_script.h"

#include "ads/korvel_sdk.h"
#include "front_end/settings_keys.h"
#include "platform/audio/audio.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/settings/settings_store.h"

namespace sh {

void ModeselectionScript::fields(FieldVisitor& f) { f("tapsfx", tapsfx); }

void ModeselectionScript::methods(MethodTable& m) {
    m("selectbtn", [this] { selectbtn(); });
    m("backbtn", [this] { backbtn(); });
    m("freemodebtn", [this] { freemodebtn(); });
    m("careermodebtn", [this] { careermodebtn(); });
}

void ModeselectionScript::update() {
    if (engine().input().keyWentDown(Key::Escape)) backbtn();
}

void ModeselectionScript::playTap() {
    if (AudioSource* tap = tapsfx.component()) tap->play();
}

void ModeselectionScript::selectbtn() { playTap(); }

void ModeselectionScript::backbtn() {
    playTap();
    engine().settings().setString(keys::kGameMode, keys::kModeFreeplay);
    engine().scenes().load("Menu-vx");
}

void ModeselectionScript::freemodebtn() {
    playTap();
    engine().settings().setString(keys::kGameMode, keys::kModeFreeplay);
    // Hides the banner on the way into the game; with no SDK instance the load simply goes ahead.
    if (KorvelSDK* sdk = KorvelSDK::get()) sdk->HideBanner();
    engine().scenes().load("Game-vx");
}

void ModeselectionScript::careermodebtn() {
    playTap();
    // Holds while the player is on the level map; backing out of the map stores free play again.
    engine().settings().setString(keys::kGameMode, keys::kModeCareer);
    engine().scenes().load("LevelSelection-vx");
}

SH_REGISTER_COMPONENT(ModeselectionScript);

}  // namespace sh
