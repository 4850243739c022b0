#pragma once
// The game scene's pause controller: freezes and resumes the game through the
// time scale and the master volume, shows the pause panel, and handles the
// buttons of the pause panel and of the end-of-session panel (picked by object
// name on mouse-up). Pausing and every button that leaves or restarts the scene
// show a full-screen ad; every way of leaving or restarting resumes first when
// the game is paused, so the next scene never starts silent or frozen.
// Losing focus (the app hidden or minimised) pauses a running game by itself:
// the pause panel without an ad, the sounds held where they stand; the game
// waits there for the player's own resume, which lets the sounds go on.
// While the session is being recorded where the platform can hand the recording
// to the player (the browser's ?record=1), the pause panel offers "Save replay"
// (data/templates/SaveReplayButton.json), made the first time the panel shows.
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class PauseManager : public Component {
    SH_COMPONENT(PauseManager)
public:
    enum class Page { PLAY = 0, PAUSE = 1 };

    static bool isPaused;
    float savedTimeScale = 0;
    ObjRef pausePlane;  // optional
    Page currentPage = Page::PLAY;

    void fields(FieldVisitor& f) override;
    void methods(MethodTable& m) override;
    void validate(Validation& v) override;
    void awake() override;
    void update() override;
    void onDestroy() override;

    void PauseGame();
    void UnPauseGame();
    void touchManager();

private:
    void autoPause();
    void pause(bool withAd);
    void toggle();
    void resumeIfPaused();
    void fullScreenAd();
    void leave(const char* scene);  // null: the current scene again
    void offerReplay();
    bool soundsHeld_ = false;  // the auto-pause holds the scene's sounds until the resume
    ObjRef saveReplay_;
};

}  // namespace sh
