// A full-screen ad suspends the real game scene: under the pause's card and
// under the video shown by a restart, the clock, the customers and the spawning
// stand still, the scene reads no key, and the back key acts on the card.
// The build's own ad settings: ads load in 0.5 s, a card offers its close after
// 2 s, a video lasts 3 s.
#include <gtest/gtest.h>

#include "ads/ads_support.h"
#include "customers/customer_controller.h"
#include "platform/ads/local_ad_service.h"
#include "platform/audio/audio.h"
#include "session/main_game_controller.h"
#include "session/pause_manager.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

using Screen = LocalAdService::FullScreen;

void pressKey(Engine& e, Key k) {
    e.input().push({InputEvent::Type::KeyDown, Vec2(0), k});
    e.runFrame();
    e.input().push({InputEvent::Type::KeyUp, Vec2(0), k});
    e.runFrame();
}

Screen adScreen(Engine& e) { return LocalAdService::of(e)->fullScreen(); }

void tapNamed(Engine& e, const std::string& name) {
    GameObject* o = test::byName(e, name);
    ASSERT_NE(o, nullptr) << name;
    test::tapObject(e, o);
}

std::unique_ptr<Engine> gameWithACustomerWalkingIn() {
    auto e = test::makeEngine();
    test::loadGameScene(*e, "Game-vx");
    test::runFrames(*e, 110);  // the ads have loaded; the first customer is walking in
    return e;
}

TEST(AdSuspend, BackKeyUnderThePauseCardActsOnTheCardOnly) {
    auto e = gameWithACustomerWalkingIn();
    GameObject* c = e->findWithTag("customer");
    ASSERT_NE(c, nullptr);
    pressKey(*e, Key::Escape);  // the back key pauses, with the pause's ad
    ASSERT_TRUE(PauseManager::isPaused);
    ASSERT_EQ(adScreen(*e), Screen::Card);
    const float x = c->position().x;
    const float patience = c->get<CustomerController>()->currentCustomerPatience;
    const float clock = e->time().timeSinceLevelLoad();

    // Still counting down: the back key does nothing, and never reaches the game.
    pressKey(*e, Key::Escape);
    EXPECT_EQ(adScreen(*e), Screen::Card);
    EXPECT_TRUE(PauseManager::isPaused);
    EXPECT_EQ(e->time().timeScale(), 0);

    test::runFrames(*e, 100);  // the card offers its close
    pressKey(*e, Key::Escape);
    EXPECT_EQ(adScreen(*e), Screen::None);
    EXPECT_TRUE(PauseManager::isPaused) << "the back key closed the card; the game stays paused";
    EXPECT_TRUE(test::byName(*e, "PausePanel")->activeInHierarchy());
    EXPECT_EQ(c->position().x, x);
    EXPECT_EQ(c->get<CustomerController>()->currentCustomerPatience, patience);
    EXPECT_EQ(e->time().timeSinceLevelLoad(), clock);

    pressKey(*e, Key::Escape);  // with the card gone, the back key resumes
    EXPECT_FALSE(PauseManager::isPaused);
    EXPECT_EQ(e->audio().masterVolume(), 1);
    test::runFrames(*e, 5);
    EXPECT_GT(c->position().x, x);
}

TEST(AdSuspend, RestartUnderTheVideoStartsTheNewSessionWhenTheVideoEnds) {
    auto e = gameWithACustomerWalkingIn();
    pressKey(*e, Key::P);
    ASSERT_EQ(adScreen(*e), Screen::Card);
    test::runFrames(*e, 100);
    pressKey(*e, Key::Escape);  // closes the pause's card
    ASSERT_EQ(adScreen(*e), Screen::None);

    // The interstitial was just shown: the restart's ad is the video.
    tapNamed(*e, "Btn-Restart");
    ASSERT_EQ(e->scenes().activeName(), "Game-vx");
    ASSERT_EQ(adScreen(*e), Screen::Video);
    e->runFrame();
    EXPECT_TRUE(e->suspended());
    EXPECT_FALSE(PauseManager::isPaused);
    EXPECT_EQ(e->findWithTag("customer"), nullptr);

    // 2.6 s under the 3 s video: the new session's clock and its first spawn (due 2 s in)
    // wait, and a P press under the video does not pause the new game.
    pressKey(*e, Key::P);
    test::runFrames(*e, 128);
    ASSERT_EQ(adScreen(*e), Screen::Video);
    EXPECT_EQ(e->time().timeSinceLevelLoad(), 0);
    EXPECT_EQ(e->findWithTag("customer"), nullptr);

    // The video ends; the session starts from where it stood: the first customer 2 s on.
    ASSERT_TRUE(test::runUntil(*e, 40, [&] { return adScreen(*e) == Screen::None; }));
    EXPECT_FALSE(PauseManager::isPaused);
    EXPECT_EQ(e->time().timeScale(), 1);
    test::runFrames(*e, 95);
    EXPECT_EQ(e->findWithTag("customer"), nullptr);
    EXPECT_FLOAT_EQ(e->time().timeSinceLevelLoad(), 95 * 0.02f);
    test::runFrames(*e, 10);
    EXPECT_NE(e->findWithTag("customer"), nullptr);
}

}  // namespace
}  // namespace sh
