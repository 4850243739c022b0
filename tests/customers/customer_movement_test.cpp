// A customer's walk in, patience, mood, candy refill and walk out.
#include <gtest/gtest.h>

#include "session/session_helpers.h"

namespace sh {
namespace {

using test::customersOf;

class CustomerMovement : public ::testing::Test {
protected:
    // The engine is a member with an initializer, so it already exists when this runs. The shared
    // fields outlive a single engine and would otherwise carry values from one test into the next.
    void SetUp() override { test::resetSharedFields(); }
    void TearDown() override { e->time().setTimeScale(1); }
    // The spawned customer of the one-seat diner, run until it sits.
    CustomerController* seated() {
        // The checks in here are EXPECT and not ASSERT because ASSERT can only be used in
        // functions that return void, and this one returns the customer.
        test::loadFixture(*e, "session_one_seat");
        EXPECT_GT(test::runUntil(
                      *e, [&] { return !customersOf(*e).empty(); }, 200),
                  0);
        CustomerController* c = customersOf(*e)[0];
        EXPECT_GT(test::runUntil(
                      *e, [&] { return c->isOnSeat; }, 500),
                  0);
        return c;
    }
    std::string look(CustomerController* c) { return c->get<Renderer>()->currentMaterial()->name; }
    std::unique_ptr<Engine> e = test::makeEngine();
};

TEST_F(CustomerMovement, WalksToItsSeatThenShowsTheBubbleAndStartsTheCountdownNextFrame) {
    test::loadFixture(*e, "session_one_seat");
    test::runUntil(
        *e, [&] { return !customersOf(*e).empty(); }, 200);
    CustomerController* c = customersOf(*e)[0];
    float lastX = c->gameObject().position().x;
    while (!c->isOnSeat) {
        EXPECT_FALSE(c->requestBubble->activeSelf());
        // Full patience in every frame of the walk: a countdown that began at the spawn would
        // already show less than 30 in the second round.
        EXPECT_FLOAT_EQ(c->currentCustomerPatience, 30.0f);  // the walk uses no patience
        e->runFrame();
        const Vec3 p = c->gameObject().position();
        // One frame is 0.02 s, so a step of 0.06 is a speed of 3 units per second.
        EXPECT_NEAR(p.x - lastX, 0.06f, 1e-4f);
        // The walk bobs around y = 0.8 - 0.25 = 0.55 by at most 0.125, so y stays between 0.425
        // and 0.675. The 1e-5 allows for float rounding.
        EXPECT_GE(p.y, 0.8f - 0.25f - 0.125f - 1e-5f);
        EXPECT_LE(p.y, 0.8f - 0.25f + 0.125f + 1e-5f);
        EXPECT_FLOAT_EQ(p.z, 0.2f);
        lastX = p.x;
    }
    // The customer stops with the first step that reaches the seat at x = -6 and is not snapped
    // onto it, so it may stand past the seat by less than one step.
    EXPECT_GE(c->gameObject().position().x, -6.0f);
    EXPECT_LT(c->gameObject().position().x, -6.0f + 0.06f);
    EXPECT_TRUE(c->requestBubble->activeSelf());
    EXPECT_TRUE(c->patienceBarFG->activeSelf());
    EXPECT_TRUE(c->patienceBarBG->activeSelf());
    EXPECT_FLOAT_EQ(c->currentCustomerPatience, 30.0f);
    const Vec3 seatedAt = c->gameObject().position();
    // The first frame after sitting down takes off the first 0.02 s, 30 to 29.98. In the frame of
    // arrival itself nothing was taken.
    e->runFrame();
    EXPECT_NEAR(c->currentCustomerPatience, 29.98f, 1e-4f);
    EXPECT_EQ(c->gameObject().position(), seatedAt);
}

TEST_F(CustomerMovement, TurnsImpatientAtHalfItsPatienceAndLeavesWhenItIsUsedUp) {
    CustomerController* c = seated();
    const float barScale = c->patienceBarFG->localScale().x;
    const float barY = c->patienceBarFG->position().y;
    test::runFrames(*e, 745);  // 14.9 s of countdown
    EXPECT_EQ(c->moodIndex, 0);
    EXPECT_EQ(look(c), "customer1_content");
    // Now 755 frames or 15.1 s have passed, just over half of the 30 s. The check before, at 14.9
    // s, was just under it.
    test::runFrames(*e, 10);
    EXPECT_EQ(c->moodIndex, 1);
    EXPECT_EQ(look(c), "customer1_impatient");
    // At half patience the bar has lost half a unit of scale and has moved down by 0.525 at the
    // same time. The tolerance covers the 0.1 s beyond the exact half.
    EXPECT_NEAR(c->patienceBarFG->localScale().x, barScale - 0.5f, 0.01f);
    EXPECT_NEAR(c->patienceBarFG->position().y, barY - 0.525f, 0.01f);
    test::runFrames(*e, 740);  // 29.9 s
    EXPECT_FALSE(c->isLeaving);
    // 1507 frames in all, or 30.14 s, which is past the end of the patience.
    test::runFrames(*e, 12);
    EXPECT_TRUE(c->isLeaving);
    EXPECT_FALSE(c->patienceBarFG->get<Renderer>()->enabled());
    EXPECT_EQ(c->moodIndex, 1);  // it leaves with the look it had
}

TEST_F(CustomerMovement, TimeScaleZeroFreezesTheWalkAndThePatience) {
    test::loadFixture(*e, "session_one_seat");
    test::runUntil(
        *e, [&] { return !customersOf(*e).empty(); }, 200);
    CustomerController* c = customersOf(*e)[0];
    test::runFrames(*e, 10);
    e->time().setTimeScale(0);
    const Vec3 walking = c->gameObject().position();
    test::runFrames(*e, 100);
    EXPECT_EQ(c->gameObject().position(), walking);
    e->time().setTimeScale(1);
    test::runUntil(
        *e, [&] { return c->isOnSeat; }, 500);
    test::runFrames(*e, 100);
    e->time().setTimeScale(0);
    const float patience = c->currentCustomerPatience;
    // At normal speed these 1000 frames would take 20 s. With the 2 s already used that makes 22
    // s, enough to turn the customer impatient, so the unchanged mood below is a real check.
    test::runFrames(*e, 1000);
    EXPECT_EQ(c->currentCustomerPatience, patience);
    EXPECT_EQ(c->moodIndex, 0);
}

TEST_F(CustomerMovement, ASecondLeaveDoesNothing) {
    CustomerController* c = seated();
    // This already starts the customer on its way out, with mood 3. The routine started next is
    // the second leave and must change neither mood nor speed.
    c->OrderIsIncorrect();
    c->startRoutine(c->leave());  // as when the patience runs out afterwards
    EXPECT_EQ(c->moodIndex, 3);
    test::runFrames(*e, 36);  // past the 0.7 s of popping bubbles
    float lastX = c->gameObject().position().x;
    for (int i = 0; i < 20; ++i) {
        e->runFrame();
        // If both routines moved the customer, a frame would add 0.12 instead of 0.06.
        EXPECT_NEAR(c->gameObject().position().x - lastX, 0.06f, 1e-4f) << "walking out once, not twice";
        lastX = c->gameObject().position().x;
    }
    EXPECT_EQ(c->moodIndex, 3);
}

TEST_F(CustomerMovement, BarBackgroundAndBubblePopThenVanish) {
    CustomerController* c = seated();
    c->startRoutine(c->leave());
    test::runFrames(*e, 5);  // the background widens from 0.7 to 0.8 in about 0.1 s
    EXPECT_NEAR(c->patienceBarBG->localScale().x, 0.8f, 1e-4f);
    EXPECT_NEAR(c->requestBubble->localScale().x, 0.75f, 1e-4f);  // the bubble waits 0.3 s
    // 20 frames or 0.4 s so far: the bubble waited 0.3 s and then widened for 0.1 s, from 0.75 to
    // 0.95.
    test::runFrames(*e, 15);
    EXPECT_NEAR(c->requestBubble->localScale().x, 0.95f, 1e-4f);
    EXPECT_TRUE(c->patienceBarBG->activeSelf());
    // 31 frames make 0.62 s, just past the 0.1 s of widening and the 0.5 s of narrowing. The
    // bubble started 0.3 s later, so it is still showing.
    test::runFrames(*e, 11);  // then narrows to 0.01 in about 0.5 s and is hidden
    EXPECT_FALSE(c->patienceBarBG->activeSelf());
    EXPECT_TRUE(c->requestBubble->activeSelf());
    test::runFrames(*e, 15);
    EXPECT_FALSE(c->requestBubble->activeSelf());
    EXPECT_LE(c->requestBubble->localScale().x, 0.01f);
}

TEST_F(CustomerMovement, TheSeatIsFreedInTheFrameTheCustomerPassesTheExit) {
    CustomerController* c = seated();
    auto* session = test::sessionController(*e);
    // The customer is destroyed during the loop, after which c must not be used. The reference
    // turns false at that moment and so ends the loop.
    ObjRef customer = c->gameObject().ref();
    c->OrderIsIncorrect();
    float lastX = c->gameObject().position().x;
    int frames = 0;
    // The cap of 1000 frames keeps the test from hanging if the customer never leaves; the ASSERT
    // after the loop then fails.
    while (customer && frames++ < 1000) {
        EXPECT_FALSE(session->availableSeatForCustomers[0]);
        EXPECT_LT(lastX, 10.0f);
        e->runFrame();
        // Checked again because the frame just run may have destroyed the customer. lastX then
        // keeps the last place it was seen.
        if (customer) lastX = customer->get<CustomerController>()->gameObject().position().x;
    }
    ASSERT_FALSE(customer);
    EXPECT_TRUE(session->availableSeatForCustomers[0]);
    EXPECT_GT(lastX + 0.06f, 10.0f);  // it was one step from the exit
}

TEST_F(CustomerMovement, CandyRefillsThePatienceAndTheBarButNotThePayment) {
    CustomerController* c = seated();
    // 500 frames use up 10 s, so the patience stands near 20 and the refill to 30 can be seen.
    test::runFrames(*e, 500);
    const float created = c->creationTime;
    c->receiveCandy();
    EXPECT_FLOAT_EQ(c->currentCustomerPatience, 30.0f);
    EXPECT_FLOAT_EQ(c->patienceBarFG->localScale().x, 1.0f);
    EXPECT_FLOAT_EQ(c->patienceBarFG->localPosition().x, 0.0f);
    // Compared exactly: the candy must leave the creation time alone, so the time the customer has
    // been waiting is not shortened by it.
    EXPECT_EQ(c->creationTime, created);
    EXPECT_EQ(test::countLines(e->log().captured(), c->gameObject().name() + " received a candy!"), 1);
    EXPECT_EQ(test::clipName(c->get<AudioSource>()), "something_good");
    c->OrderIsIncorrect();
    c->receiveCandy();
    EXPECT_TRUE(c->isLeaving);  // a leaving customer keeps leaving
    test::runFrames(*e, 10);
    EXPECT_TRUE(c->isLeaving);
}

}  // namespace
}  // namespace sh
