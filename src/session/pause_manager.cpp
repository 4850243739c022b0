/*
 * Turns player input and loss of focus into pausing, resuming, leaving or restarting the scene.
 * Each frame update first looks for lost focus, then for a clicked button, then for keys, and
 * these paths end in pause, UnPauseGame or a scene load. currentPage tells toggle and
 * resumeIfPaused which way to go, while the static isPaused publishes the state. What pause
 * changes in the engine (time scale, master volume, held sounds) UnPauseGame has to put back.
 */
#include "session/pause_manager.h"

#include "ads/korvel_sdk.h"
#include "platform/audio/audio.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/system/app_services.h"
#include "session/main_game_controller.h"

namespace sh {

// Static, so it outlives the component of one scene; awake clears it for the next.
bool PauseManager::isPaused = false;

void PauseManager::fields(FieldVisitor& f) {
    f("savedTimeScale", savedTimeScale);
    f("pausePlane", pausePlane);
    f("currentPage", currentPage);
}

void PauseManager::methods(MethodTable& m) {
    m("PauseGame", [this] { PauseGame(); });
    m("UnPauseGame", [this] { UnPauseGame(); });
}

// Page is read from scene data as a number, so a value outside the enum can arrive here.
void PauseManager::validate(Validation& v) {
    const int page = static_cast<int>(currentPage);
    if (page != 0 && page != 1) v.fail("currentPage", "must be 0 (PLAY) or 1 (PAUSE), not " + std::to_string(page));
}

// Restores the time scale but not the master volume, so a paused scene has to be resumed before it
// is left.
void PauseManager::awake() {
    isPaused = false;
    engine().time().setTimeScale(1);
    if (GameObject* p = pausePlane.get()) p->setActive(false);
}

void PauseManager::update() {
    const Input& in = engine().input();
    // The app went out of sight: nothing more of this frame's input counts.
    if (in.focusLost() && currentPage == Page::PLAY) return autoPause();
    touchManager();
    // The phone's back key arrives as Escape.
    if (in.keyWentDown(Key::P) || in.keyWentUp(Key::Escape)) toggle();
    if (in.keyWentDown(Key::R)) {
        resumeIfPaused();
        engine().scenes().reload();  // a restart without an ad
    }
}

// The last branch is reached when currentPage holds neither enum value: it returns to PLAY and
// leaves time and sound as they are.
void PauseManager::toggle() {
    if (currentPage == Page::PAUSE)
        UnPauseGame();
    else if (currentPage == Page::PLAY)
        PauseGame();
    else
        currentPage = Page::PLAY;
}

// Acts on release, and reads hit only after pick has succeeded.
void PauseManager::touchManager() {
    const Input& in = engine().input();
    if (!in.mouseWentUp()) return;
    RaycastHit hit;
    if (!engine().physics().pick(in.mousePosition(), hit)) return;
    const std::string& name = hit.object->name();
    if (name == "PauseBtn") {
        // No pausing through the button on the end-of-session panel (the keys still work).
        if (!MainGameController::gameIsFinished) toggle();
    } else if (name == "Btn-Resume") {
        toggle();
    } else if (name == "Btn-Menu") {
        leave("Menu-vx");
    } else if (name == "Btn-Restart") {
        leave(nullptr);
    } else if (name == "Btn-SaveReplay") {
        engine().app().saveReplay();
    } else if (name == "End-Restart") {
        leave(nullptr);
    } else if (name == "End-Next") {
        leave("LevelSelection-vx");
    } else if (name == "End-Menu") {
        leave("Menu-vx");
    }
}

// Resuming comes first because UnPauseGame needs this scene's savedTimeScale and panel. A null
// scene reloads the current one.
void PauseManager::leave(const char* scene) {
    resumeIfPaused();
    fullScreenAd();
    if (scene)
        engine().scenes().load(scene);
    else
        engine().scenes().reload();
}

void PauseManager::resumeIfPaused() {
    if (currentPage == Page::PAUSE) UnPauseGame();
}

void PauseManager::fullScreenAd() {
    if (KorvelSDK* k = KorvelSDK::get()) k->ShowInterestitial();
}

// Covers a scene torn down during an auto-pause; after a normal resume soundsHeld_ is already
// false.
void PauseManager::onDestroy() {
    if (soundsHeld_) engine().audio().resumeAll();
}

void PauseManager::PauseGame() { pause(true); }

// The player did not ask for this pause: no ad, and the music stops where it stands.
void PauseManager::autoPause() {
    pause(false);
    engine().audio().pauseAll();
    soundsHeld_ = true;
}

// toggle and update check for PLAY before coming here. From the paused state the scale saved would
// be 0, and resuming would leave the game frozen.
void PauseManager::pause(bool withAd) {
    engine().log().info("Game in Paused...");
    isPaused = true;
    if (withAd) fullScreenAd();
    // Must be read before the 0 is written: a game running at 1 saves 1 and gets 1 back.
    savedTimeScale = engine().time().timeScale();
    engine().time().setTimeScale(0);
    engine().audio().setMasterVolume(0);
    if (GameObject* p = pausePlane.get()) p->setActive(true);
    offerReplay();
    currentPage = Page::PAUSE;
}

void PauseManager::offerReplay() {
    GameObject* panel = pausePlane.get();
    if (!panel || saveReplay_.get() || !engine().app().canSaveReplay()) return;
    GameObject* button = engine().instantiate(TemplateRef{engine().assets().getTemplate("SaveReplayButton")});
    if (!button) return;
    // Read while the button is still unparented: a button at x = 3 and a panel at x = 1 give a
    // local x of 2.
    const Vec3 at = button->position() - panel->position();  // the template's place on the panel
    button->setParent(panel, false);
    button->setLocalPosition(at);
    // Stored last, so a failed instantiate leaves it empty and the next pause tries again.
    saveReplay_ = button->ref();
}

// Needs an earlier pause, since savedTimeScale starts at 0. The volume returns to 1, not to a
// remembered level.
void PauseManager::UnPauseGame() {
    engine().log().info("Unpause");
    isPaused = false;
    engine().time().setTimeScale(savedTimeScale);
    engine().audio().setMasterVolume(1);
    if (soundsHeld_) engine().audio().resumeAll();
    soundsHeld_ = false;
    if (GameObject* p = pausePlane.get()) p->setActive(false);
    currentPage = Page::PLAY;
}

SH_REGISTER_COMPONENT(PauseManager);
SH_REGISTER_SHARED(PauseManager, [](FieldVisitor& f) { f("isPaused", PauseManager::isPaused); });

}  // namespace sh
