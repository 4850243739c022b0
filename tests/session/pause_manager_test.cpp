// The pause through the real engine: the keys and the panels' buttons, the
// full-screen ad of every pause, time standing still, and every way out of the
// game scene resuming first. The game scene here is a small fixture holding the
// real pause part; the menu and the level selection are empty stand-ins.
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "session/main_game_controller.h"
#include "session/pause_manager.h"
#include "session/pause_support.h"

namespace sh {

// Walks right by frame time, counts whole seconds with a timed wait and reads the level clock.
class AdsTimeProbe : public Component {
    // Puts the probe into the engine's component system; the tests below never add it themselves
    // but find it on the loaded scene's "Walker" object.
    SH_COMPONENT(AdsTimeProbe)
public:
    int seconds = 0;
    float clock = 0;
    // The counting routine runs beside update(), so a timed wait and per-frame movement are
    // observed separately.
    void start() override { startRoutine(count()); }
    void update() override {
        Vec3 p = gameObject().position();
        // Speed is 2 units a second: 50 frames of 0.02 s carry the object 2.0 units, and a delta
        // time of 0 leaves it in place.
        p.x += 2 * engine().time().deltaTime();
        gameObject().setPosition(p);
        // A copy from the probe's latest update, so a test compares what a component saw and not
        // what the engine reports afterwards.
        clock = engine().time().timeSinceLevelLoad();
    }
    Routine count() {
        for (;;) {
            // The base class's seconds() is hidden by the counter of the same name, hence the
            // qualified call. The counter goes up only after the full wait has passed.
            co_await this->Component::seconds(1);
            ++seconds;
        }
    }
};
SH_REGISTER_COMPONENT(AdsTimeProbe);

namespace {

using Screen = LocalAdService::FullScreen;

// Owns the engine and forwards both operators, so a test writes `*g` where a helper wants an
// Engine& and `g->` for direct calls. The unique_ptr makes it movable but not copyable.
struct Game {
    std::unique_ptr<Engine> e;
    Engine& operator*() { return *e; }
    Engine* operator->() { return e.get(); }
};

// Every test here starts from this: its own engine, the three replaced scenes, the game scene
// loaded and one frame run. `ads` sets up the local ad service, so a test can change how its ads
// behave.
Game loadGame(const nlohmann::json& ads = test::quickAds()) {
    // The flag is static and outlives an engine; left true by an earlier test, it would make the
    // pause button ignore taps.
    MainGameController::gameIsFinished = false;
    Game g{test::makeOverlayEngine(
        {{"Game-vx", "ads_pause_game"}, {"Menu-vx", "ads_empty"}, {"LevelSelection-vx", "ads_empty"}}, ads)};
    g->scenes().loadNow("Game-vx");
    g->runFrame();
    return g;
}

// Sends one event and runs the frame that handles it. With `down` false only the release is sent,
// which is what the back key answers to; P answers to the press, and two presses count as two even
// with no release between them.
void key(Engine& e, Key k, bool down = true) {
    e.input().push({down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp, Vec2(0), k});
    e.runFrame();
}

// Looked up anew on each call and dereferenced at once, so the game scene must be loaded when this
// is used.
PauseManager& pause(Engine& e) { return *test::byName(e, "PauseManager")->get<PauseManager>(); }
GameObject* panel(Engine& e) { return test::byName(e, "PausePanel"); }

// Closes whatever full-screen ad is up through its own control.
void closeAd(Engine& e) {
    // Read once, before any tap, so at most one of the two branches runs. With no ad up neither
    // does, and the check below passes at once.
    const Screen s = test::localAds(e).fullScreen();
    if (s == Screen::Card) test::tapNamed(e, "AdClose");
    if (s == Screen::Video) test::tapNamed(e, "AdSkip");
    // A failed ASSERT leaves only this helper; the calling test is marked failed but goes on with
    // its next line.
    ASSERT_EQ(test::localAds(e).fullScreen(), Screen::None);
}

TEST(PauseManager, StartsPlayingWithThePanelHidden) {
    Game g = loadGame();
    EXPECT_FALSE(PauseManager::isPaused);
    EXPECT_EQ(pause(*g).currentPage, PauseManager::Page::PLAY);
    EXPECT_FLOAT_EQ(g->time().timeScale(), 1);
    EXPECT_FALSE(panel(*g)->activeInHierarchy());
}

TEST(PauseManager, ASecondPressResumes) {
    // `down` tells which half of the key stroke does the toggling: the press for P, the release
    // for the back key.
    struct Case {
        const char* name;
        Key k;
        bool down;
    };
    const Case cases[] = {{"P", Key::P, true}, {"back key", Key::Escape, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g = loadGame();
        // A scale other than 1 shows that resuming restores the scale found when the pause began
        // and does not simply set 1.
        g->time().setTimeScale(0.5f);
        key(*g, c.k, c.down);
        EXPECT_TRUE(PauseManager::isPaused);
        EXPECT_EQ(pause(*g).currentPage, PauseManager::Page::PAUSE);
        EXPECT_FLOAT_EQ(g->time().timeScale(), 0);
        EXPECT_FLOAT_EQ(g->audio().masterVolume(), 0);
        EXPECT_TRUE(panel(*g)->activeInHierarchy());
        EXPECT_EQ(test::logCount(*g, "Game in Paused...\n"), 1);
        // The ad has to go first, because an open card takes the back key for itself and the game
        // would stay paused.
        closeAd(*g);
        key(*g, c.k, c.down);
        EXPECT_FALSE(PauseManager::isPaused);
        EXPECT_FLOAT_EQ(g->time().timeScale(), 0.5f);
        EXPECT_FLOAT_EQ(g->audio().masterVolume(), 1);
        EXPECT_FALSE(panel(*g)->activeInHierarchy());
        EXPECT_EQ(test::logCount(*g, "Unpause\n"), 1);
        // Still one: the second press must take the resume path, not pause a second time.
        EXPECT_EQ(test::logCount(*g, "Game in Paused...\n"), 1);
    }
}

TEST(PauseManager, EveryPauseShowsOneFullScreenAdAndResumingNone) {
    Game g = loadGame();
    LocalAdService& ads = test::localAds(*g);
    const Screen expected[] = {Screen::Card, Screen::Video, Screen::Video};  // then within 10 s: the video
    for (Screen s : expected) {
        // Taken anew in each round, so the checks measure this pause alone: one more show on
        // pausing, and still just that one after resuming.
        const int before = ads.fullScreenShows();
        key(*g, Key::P);
        EXPECT_EQ(ads.fullScreenShows(), before + 1);
        EXPECT_EQ(ads.fullScreen(), s);
        closeAd(*g);
        key(*g, Key::P);
        ASSERT_FALSE(PauseManager::isPaused);
        EXPECT_EQ(ads.fullScreenShows(), before + 1);
        EXPECT_EQ(ads.fullScreen(), Screen::None);
    }
}

TEST(PauseManager, WalkClockAndTimedWaitsStandStillWhilePaused) {
    Game g = loadGame();
    auto* walker = test::byName(*g, "Walker")->get<AdsTimeProbe>();
    test::runFrames(*g, 60);
    key(*g, Key::P);
    // The baseline is read after the frame that handled the key, so any movement in that frame is
    // already part of it.
    const float x = walker->gameObject().position().x, clock = walker->clock;
    const int seconds = walker->seconds;
    // About 1.2 s have passed by now, so one wait is over and the second is partly done; that
    // remainder has to survive the pause.
    EXPECT_EQ(seconds, 1);
    closeAd(*g);
    // These frames would be 2 s of play: unpaused, the walker would move 4 units and count two
    // more seconds.
    test::runFrames(*g, 100);
    EXPECT_FLOAT_EQ(walker->gameObject().position().x, x);
    EXPECT_FLOAT_EQ(walker->clock, clock);
    EXPECT_EQ(walker->seconds, seconds);
    key(*g, Key::P);
    test::runFrames(*g, 50);  // one second on from where it stood
    // The tolerances allow for about one frame: a frame moves the walker 0.04 units and the clock
    // 0.02 s.
    EXPECT_NEAR(walker->gameObject().position().x, x + 2.0f, 0.05f);
    EXPECT_NEAR(walker->clock, clock + 1.0f, 0.03f);
    // The 0.2 s or so waited before the pause plus this second end the second wait once, so
    // exactly one is added.
    EXPECT_EQ(walker->seconds, seconds + 1);
}

TEST(PauseManager, PauseButtonTogglesUntilTheSessionEndsWhileTheKeysStillDo) {
    Game g = loadGame();
    test::tapNamed(*g, "PauseBtn");
    EXPECT_TRUE(PauseManager::isPaused);
    closeAd(*g);
    test::tapNamed(*g, "PauseBtn");  // in front of the panel: it resumes too
    EXPECT_FALSE(PauseManager::isPaused);

    // Set by hand, so that the flag alone makes the difference: the scene and its button are the
    // same as above.
    MainGameController::gameIsFinished = true;
    test::tapNamed(*g, "PauseBtn");
    EXPECT_FALSE(PauseManager::isPaused);
    key(*g, Key::P);
    EXPECT_TRUE(PauseManager::isPaused);
    closeAd(*g);
    // The finished session blocks the button in both directions; it can't end a pause that a key
    // began either.
    test::tapNamed(*g, "PauseBtn");
    EXPECT_TRUE(PauseManager::isPaused);
    key(*g, Key::Escape, false);
    EXPECT_FALSE(PauseManager::isPaused);
    // Put back because the static flag would otherwise carry over into tests that don't begin with
    // loadGame().
    MainGameController::gameIsFinished = false;
}

TEST(PauseManager, ResumeButtonResumesAndTheFullPanelKeepsTapsOffTheDiner) {
    Game g = loadGame();
    key(*g, Key::P);
    closeAd(*g);
    g->runFrame();  // the frame after the card's own tap
    // Beside the panel's buttons the ray meets the panel before the diner.
    const Vec2 beside = Vec2(Camera::main(*g)->worldToScreenPoint(Vec3(-8, 3, 0)));
    RaycastHit hit;
    ASSERT_TRUE(g->physics().pick(beside, hit));
    EXPECT_EQ(hit.object->name(), "PanelBlocker");
    // Press and release go in separate frames to make a whole tap, which must neither resume nor
    // leave the scene.
    g->input().push({InputEvent::Type::TouchDown, beside});
    g->runFrame();
    g->input().push({InputEvent::Type::TouchUp, beside});
    g->runFrame();
    EXPECT_TRUE(PauseManager::isPaused);
    test::tapNamed(*g, "Btn-Resume");
    EXPECT_FALSE(PauseManager::isPaused);
    // Resume shares the panel with buttons that load scenes, so this makes sure that no load was
    // started.
    EXPECT_FALSE(g->scenes().loadPending());
}

TEST(PauseManager, EveryWayOutResumesFirstThenLeaves) {
    struct Case {
        const char* way;  // an object to tap, or "R"
        bool paused;
        const char* scene;
        bool ad;
    };
    // Leaving by a button shows an ad whether or not the game was paused; restarting with R shows
    // none.
    const Case cases[] = {
        {"Btn-Menu", true, "Menu-vx", true},    {"Btn-Restart", true, "Game-vx", true},
        {"End-Restart", true, "Game-vx", true}, {"End-Next", true, "LevelSelection-vx", true},
        {"End-Menu", true, "Menu-vx", true},    {"End-Menu", false, "Menu-vx", true},
        {"R", true, "Game-vx", false},          {"R", false, "Game-vx", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.way) + (c.paused ? " while paused" : ""));
        Game g = loadGame();
        // The defaults are values that no correct exit gives, so if the hook never ran, the checks
        // below fail instead of passing by accident.
        struct Seen {
            std::string scene;
            float timeScale = -1, volume = -1;
            bool paused = true;
        } seen;
        // Records the state just before the load, the one moment that tells "resumed, then left"
        // from "left, then reset by the new scene".
        g->scenes().addBeforeLoadHook([&](const std::string& name) {
            seen = {name, g->time().timeScale(), g->audio().masterVolume(), PauseManager::isPaused};
        });
        g->time().setTimeScale(0.5f);
        if (c.paused) {
            key(*g, Key::P);
            closeAd(*g);
        }
        // Counted after the pause's own ad has been shown and closed, so only an ad belonging to
        // the way out can add to it.
        const int shows = test::localAds(*g).fullScreenShows();
        if (std::string(c.way) == "R")
            key(*g, Key::R);
        else
            test::tapNamed(*g, c.way);
        EXPECT_EQ(seen.scene, c.scene);
        EXPECT_EQ(g->scenes().activeName(), c.scene);
        EXPECT_FLOAT_EQ(seen.timeScale, 0.5f);
        EXPECT_FLOAT_EQ(seen.volume, 1);
        EXPECT_FALSE(seen.paused);
        // An exit from running play must not go through a resume, so the message appears only in
        // the paused cases.
        EXPECT_EQ(test::logCount(*g, "Unpause\n"), c.paused ? 1 : 0);
        EXPECT_EQ(test::localAds(*g).fullScreenShows(), shows + (c.ad ? 1 : 0));
    }
}

TEST(PauseManager, ATapOnTheAdCardNeverReachesThePanelOrTheButtonUnderIt) {
    Game g = loadGame(test::quickAds({{"closeAfter", 1}}));
    key(*g, Key::P);
    ASSERT_EQ(test::localAds(*g).fullScreen(), Screen::Card);
    // Each tap lands where that control lies on the screen. Menu or Restart reacting would show as
    // a pending load or another scene, Resume or the pause button as an ended pause.
    for (const char* under : {"Btn-Menu", "Btn-Restart", "Btn-Resume", "PauseBtn"}) {
        SCOPED_TRACE(under);
        test::tapNamed(*g, under);
        EXPECT_TRUE(PauseManager::isPaused);
        EXPECT_FALSE(g->scenes().loadPending());
        EXPECT_EQ(g->scenes().activeName(), "Game-vx");
    }
    // The close control sits over the pause button: its tap must stay the card's.
    test::runFrames(*g, 50);
    GameObject* close = test::byName(*g, "AdClose");
    ASSERT_TRUE(close->activeInHierarchy());
    // Noted before the tap, since the same point is picked again once the card is gone.
    const Vec2 closeAt = test::screenOf(*g, close);
    test::tapObject(*g, close);
    EXPECT_EQ(test::localAds(*g).fullScreen(), Screen::None);
    EXPECT_TRUE(PauseManager::isPaused);
    g->runFrame();
    RaycastHit hit;
    ASSERT_TRUE(g->physics().pick(closeAt, hit));
    // Proves that the pause button really lay under the close control; without the overlap, the
    // check that the game stayed paused would mean little.
    EXPECT_EQ(hit.object->name(), "PauseBtn");
    // The panel works again after the card, so the card blocked the taps only while it was up.
    test::tapNamed(*g, "Btn-Resume");
    EXPECT_FALSE(PauseManager::isPaused);
}

}  // namespace
}  // namespace sh
