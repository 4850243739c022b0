// Auto-pause in the real game scene: losing focus (the app hidden or minimised)
// pauses the game with the pause panel and no ad, the music held where it stands;
// regaining focus changes nothing, the player's resume lets everything go on.
// The player's own pause keeps its ad.
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ads/ads_support.h"
#include "customers/customer_controller.h"
#include "platform/ads/local_ad_service.h"
#include "platform/audio/audio.h"
#include "session/main_game_controller.h"
#include "session/pause_manager.h"
#include "support/engine_fixture.h"
#include "support/run_binary.h"

namespace sh {
namespace {

void focus(Engine& e, bool lost) {
    e.input().push({lost ? InputEvent::Type::FocusLost : InputEvent::Type::FocusGained});
    e.runFrame();
}

void pressKey(Engine& e, Key k) {
    e.input().push({InputEvent::Type::KeyDown, Vec2(0), k});
    e.runFrame();
    e.input().push({InputEvent::Type::KeyUp, Vec2(0), k});
    e.runFrame();
}

bool shown(Engine& e, const char* name) {
    GameObject* o = test::byName(e, name);
    return o && o->activeInHierarchy();
}

TEST(AutoPause, LosingFocusPausesWithThePanelNoAdAndTheMusicHeld) {
    auto e = test::makeEngine();
    test::loadGameScene(*e, "Game-vx");
    test::runFrames(*e, 110);  // the ads have loaded; the first customer is walking in
    GameObject* c = e->findWithTag("customer");
    ASSERT_NE(c, nullptr);
    AudioSource* music = test::byName(*e, "Music")->get<AudioSource>();
    ASSERT_TRUE(music->isPlaying());
    const int shows = LocalAdService::of(*e)->fullScreenShows();

    focus(*e, true);
    EXPECT_TRUE(PauseManager::isPaused);
    EXPECT_TRUE(shown(*e, "PausePanel"));
    EXPECT_EQ(e->time().timeScale(), 0);
    EXPECT_EQ(e->audio().masterVolume(), 0);
    EXPECT_EQ(LocalAdService::of(*e)->fullScreenShows(), shows) << "no ad for a pause the player did not ask for";
    EXPECT_EQ(LocalAdService::of(*e)->fullScreen(), LocalAdService::FullScreen::None);
    EXPECT_TRUE(music->isPaused());
    const int64_t musicStarted = music->startedAtUs;
    const float x = c->position().x;
    const float patience = c->get<CustomerController>()->currentCustomerPatience;

    // Back in front: the game waits for the player.
    test::runFrames(*e, 100);
    focus(*e, false);
    test::runFrames(*e, 100);
    EXPECT_TRUE(PauseManager::isPaused);
    EXPECT_TRUE(shown(*e, "PausePanel"));
    EXPECT_TRUE(music->isPaused());
    EXPECT_EQ(c->position().x, x);
    EXPECT_EQ(c->get<CustomerController>()->currentCustomerPatience, patience);

    // The player's tap on resume: the game and the music go on from where they stood.
    test::tapObject(*e, test::byName(*e, "Btn-Resume"));
    EXPECT_FALSE(PauseManager::isPaused);
    EXPECT_FALSE(shown(*e, "PausePanel"));
    EXPECT_EQ(e->audio().masterVolume(), 1);
    EXPECT_FALSE(music->isPaused());
    EXPECT_TRUE(music->isPlaying());
    EXPECT_GT(music->startedAtUs, musicStarted) << "the held time does not count as played";
    test::runFrames(*e, 5);
    EXPECT_GT(c->position().x, x);

    // The player's own pause still shows its ad.
    pressKey(*e, Key::P);
    EXPECT_TRUE(PauseManager::isPaused);
    EXPECT_EQ(LocalAdService::of(*e)->fullScreenShows(), shows + 1);
    EXPECT_FALSE(music->isPaused()) << "the player's pause silences through the volume only";
}

TEST(AutoPause, FocusLostUnderAnAdPausesOnceTheAdCloses) {
    auto e = test::makeEngine();
    test::loadGameScene(*e, "Game-vx");
    test::runFrames(*e, 110);
    pressKey(*e, Key::P);
    ASSERT_EQ(LocalAdService::of(*e)->fullScreen(), LocalAdService::FullScreen::Card);
    test::runFrames(*e, 100);
    pressKey(*e, Key::Escape);  // closes the card
    ASSERT_EQ(LocalAdService::of(*e)->fullScreen(), LocalAdService::FullScreen::None);

    // The restart's video covers the new session; the app loses focus under it.
    test::tapObject(*e, test::byName(*e, "Btn-Restart"));
    ASSERT_EQ(LocalAdService::of(*e)->fullScreen(), LocalAdService::FullScreen::Video);
    ASSERT_FALSE(PauseManager::isPaused);
    focus(*e, true);
    EXPECT_FALSE(PauseManager::isPaused) << "the scene does not run under the ad";
    ASSERT_TRUE(test::runUntil(
        *e, 400, [&] { return LocalAdService::of(*e)->fullScreen() == LocalAdService::FullScreen::None; }));
    e->runFrame();
    EXPECT_TRUE(PauseManager::isPaused) << "the focus change waited for the scene";
    EXPECT_TRUE(shown(*e, "PausePanel"));
}

// Through the real binary: an input script's "focus lost" line pauses the game.
TEST(AutoPause, ScriptedFocusLostPausesTheRealBinary) {
    const std::string input = test::tempPath("auto_pause.input"), dump = test::tempPath("auto_pause_dump.json"),
                      store = test::tempPath("auto_pause.db");
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) std::remove((store + suffix).c_str());
    std::ofstream(input) << "110 focus lost\n150 focus gained\n";
    const auto run = test::runGame({"--headless", "--scene", "Game-vx", "--frames", "200", "--seed", "3", "--settings",
                                    store, "--input", input, "--dump", dump, "--dump-at", "109,200"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto doc = nlohmann::json::parse(test::readFile(dump));
    ASSERT_EQ(doc["frames"].size(), 2u);
    EXPECT_EQ(doc["frames"][0]["shared"]["PauseManager.isPaused"], false);
    EXPECT_EQ(doc["frames"][1]["shared"]["PauseManager.isPaused"], true);
    for (const auto& o : doc["frames"][1]["objects"]) {
        if (o["name"] == "PausePanel") {
            EXPECT_EQ(o["active"], true);
        }
        if (o["name"] == "AdScreen" || o["name"] == "AdVideoScreen") {
            EXPECT_EQ(o["active"], false) << o["name"];
        }
    }
    EXPECT_EQ(run.err.find("Game in Paused..."), run.err.rfind("Game in Paused...")) << "one pause";
    EXPECT_NE(run.err.find("Game in Paused..."), std::string::npos);
}

}  // namespace
}  // namespace sh
