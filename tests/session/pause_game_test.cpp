// The pause in the real game scene: the clock, the customers' walk and their
// patience stand still while paused and go on from where they stood.
#include <gtest/gtest.h>

#include "customers/customer_controller.h"
#include "platform/ads/local_ad_service.h"
#include "platform/audio/audio.h"
#include "session/main_game_controller.h"
#include "session/pause_manager.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

void pressKey(Engine& e, Key k) {
    e.input().push({InputEvent::Type::KeyDown, Vec2(0), k});
    e.runFrame();
    e.input().push({InputEvent::Type::KeyUp, Vec2(0), k});
    e.runFrame();
}

TEST(PauseInGame, ClockWalkAndPatienceStandStillWhilePaused) {
    auto e = test::makeEngine();
    test::loadGameScene(*e, "Game-vx");
    test::runFrames(*e, 110);  // the first customer is walking in
    GameObject* c = e->findWithTag("customer");
    ASSERT_NE(c, nullptr);
    auto* cc = c->get<CustomerController>();
    pressKey(*e, Key::P);
    ASSERT_TRUE(PauseManager::isPaused);
    EXPECT_EQ(e->time().timeScale(), 0);
    EXPECT_EQ(e->audio().masterVolume(), 0);
    const float x = c->position().x, patience = cc->currentCustomerPatience, clock = e->time().timeSinceLevelLoad();
    test::runFrames(*e, 300);
    EXPECT_EQ(c->position().x, x);
    EXPECT_EQ(cc->currentCustomerPatience, patience);
    EXPECT_EQ(e->time().timeSinceLevelLoad(), clock);
    // The pause's ad card is up and takes the back key; the game stays paused under it.
    ASSERT_NE(LocalAdService::of(*e)->fullScreen(), LocalAdService::FullScreen::None);
    pressKey(*e, Key::Escape);
    EXPECT_EQ(LocalAdService::of(*e)->fullScreen(), LocalAdService::FullScreen::None);
    EXPECT_TRUE(PauseManager::isPaused);
    pressKey(*e, Key::P);  // the second press resumes
    EXPECT_FALSE(PauseManager::isPaused);
    EXPECT_EQ(e->time().timeScale(), 1);
    EXPECT_EQ(e->audio().masterVolume(), 1);
    test::runFrames(*e, 5);
    EXPECT_GT(c->position().x, x);
}

}  // namespace
}  // namespace sh
