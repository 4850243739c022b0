// The pause in the real game scene: the clock, the customers' walk and their
// patience stand still while paused and go on from where they stood.
#include <vector>

#include <gtest/gtest.h>

#include "customers/customer_controller.h"
#include "front_end/settings_keys.h"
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
    // Ordinary play: the first-order guide, which holds the session for its customer, was seen before.
    e->settings().setInt(keys::kGuideDone, 1);
    test::loadGameScene(*e, "Game-vx");
    // At 14 s the first customer waits on its seat, its patience running down, and the
    // second is walking in.
    test::runFrames(*e, 700);
    std::vector<GameObject*> guests = e->findAllWithTag("customer");
    ASSERT_GE(guests.size(), 2u);
    auto* seated = guests[0]->get<CustomerController>();
    GameObject* walker = guests[1];
    ASSERT_TRUE(seated->isOnSeat);
    ASSERT_FALSE(walker->get<CustomerController>()->isOnSeat);
    ASSERT_LT(seated->currentCustomerPatience, seated->customerPatience);
    GameObject* bar = seated->patienceBarFG.get();
    ASSERT_NE(bar, nullptr);

    pressKey(*e, Key::P);
    ASSERT_TRUE(PauseManager::isPaused);
    EXPECT_EQ(e->time().timeScale(), 0);
    EXPECT_EQ(e->audio().masterVolume(), 0);
    // The pause's ad card is up and takes the back key once it offers its close; the game
    // stays paused under it.
    test::runFrames(*e, 300);
    ASSERT_NE(LocalAdService::of(*e)->fullScreen(), LocalAdService::FullScreen::None);
    pressKey(*e, Key::Escape);
    EXPECT_EQ(LocalAdService::of(*e)->fullScreen(), LocalAdService::FullScreen::None);
    EXPECT_TRUE(PauseManager::isPaused);

    // With the card gone, only the pause holds the game still.
    const float x = walker->position().x, patience = seated->currentCustomerPatience,
                clock = e->time().timeSinceLevelLoad();
    const float barLength = bar->localScale().x;
    test::runFrames(*e, 300);
    EXPECT_EQ(walker->position().x, x);
    EXPECT_EQ(seated->currentCustomerPatience, patience);
    EXPECT_EQ(bar->localScale().x, barLength);
    EXPECT_EQ(e->time().timeSinceLevelLoad(), clock);
    pressKey(*e, Key::P);  // the second press resumes
    EXPECT_FALSE(PauseManager::isPaused);
    EXPECT_EQ(e->time().timeScale(), 1);
    EXPECT_EQ(e->audio().masterVolume(), 1);
    test::runFrames(*e, 5);
    // The frame of the key still ran at scale 0; the six after it count, from where they stood.
    EXPECT_GT(walker->position().x, x);
    EXPECT_NEAR(patience - seated->currentCustomerPatience, 6 * 0.02f, 1e-4f);
    EXPECT_LT(bar->localScale().x, barLength);
    EXPECT_NEAR(e->time().timeSinceLevelLoad() - clock, 6 * 0.02f, 1e-4f);
}

}  // namespace
}  // namespace sh
