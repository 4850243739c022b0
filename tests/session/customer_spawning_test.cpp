// Customer spawning: the first customer after 2 s, the 11 s cooldown, free
// seats only, a seat taken until its customer is gone, and no spawning after
// the session has ended.
#include <set>

#include <gtest/gtest.h>

#include "session/session_helpers.h"

namespace sh {
namespace {

using test::customersOf;
using test::sessionController;

class CustomerSpawning : public ::testing::Test {
protected:
    void SetUp() override { test::resetSharedFields(); }
    std::unique_ptr<Engine> e = test::makeEngine();
};

TEST_F(CustomerSpawning, FirstAfterTwoSecondsSecondElevenSecondsAfterTheFirst) {
    test::loadFixture(*e, "session_diner");
    const int first = test::runUntil(
        *e, [&] { return !customersOf(*e).empty(); }, 1000);
    // The permission comes in the routine phase of the frame that reaches 2 s;
    // the controller's next per-frame step uses it.
    EXPECT_EQ(first, 101);
    const float firstCreated = customersOf(*e)[0]->creationTime;
    EXPECT_FLOAT_EQ(firstCreated, 2.02f);
    const int second = test::runUntil(
        *e, [&] { return customersOf(*e).size() == 2; }, 2000);
    ASSERT_GT(second, 0);
    EXPECT_EQ(second, 551);  // 11 s after the first, plus the frame that uses the permission
    EXPECT_NEAR(customersOf(*e)[1]->creationTime - firstCreated, 11.02f, 1e-4f);
    // Spawned at the entry point, turned to face the camera, sent to its seat.
    CustomerController* c = customersOf(*e)[1];
    const auto* session = sessionController(*e);
    EXPECT_EQ(c->destination, session->seatPositions[c->mySeat]);
    EXPECT_FALSE(session->availableSeatForCustomers[c->mySeat]);
    EXPECT_NEAR(c->startingPosition.x, -11.0f, 1e-6f);
    EXPECT_NEAR(c->startingPosition.y, 0.8f, 1e-6f);
}

TEST_F(CustomerSpawning, OneSeatWaitsUntilTheSeatedCustomerHasWalkedOutAndIsDestroyed) {
    test::loadFixture(*e, "session_one_seat");
    ASSERT_GT(test::runUntil(
                  *e, [&] { return !customersOf(*e).empty(); }, 200),
              0);
    auto* session = sessionController(*e);
    test::runFrames(*e, 600);  // the cooldown is long over
    ASSERT_TRUE(session->canCreateNewCustomer);
    ASSERT_EQ(customersOf(*e).size(), 1u);
    ObjRef first = customersOf(*e)[0]->gameObject().ref();
    customersOf(*e)[0]->OrderIsIncorrect();
    int frames = 0;
    while (first && frames < 1000) {
        e->runFrame();
        ++frames;
        if (first) {
            EXPECT_EQ(customersOf(*e).size(), 1u) << "a second customer while the seat is taken";
            EXPECT_FALSE(session->availableSeatForCustomers[0]);
        }
    }
    ASSERT_FALSE(first) << "the customer never walked out";
    EXPECT_TRUE(customersOf(*e).empty());  // destroyed in the frame it freed the seat
    test::runFrames(*e, 1);
    ASSERT_EQ(customersOf(*e).size(), 1u);
    EXPECT_FALSE(session->availableSeatForCustomers[0]);
}

TEST_F(CustomerSpawning, OnlyFreeSeatsAreChosenEachWithAChance) {
    test::loadFixture(*e, "session_diner");
    auto* session = sessionController(*e);
    test::runFrames(*e, 50);
    std::set<int> seen;
    for (int round = 0; round < 40; ++round) {
        for (CustomerController* c : customersOf(*e)) e->destroy(&c->gameObject());
        session->availableSeatForCustomers = {false, true, false, true};
        session->canCreateNewCustomer = true;
        test::runFrames(*e, 1);
        auto all = customersOf(*e);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_TRUE(all[0]->mySeat == 1 || all[0]->mySeat == 3) << "seat " << all[0]->mySeat;
        EXPECT_EQ(session->freeSeatIndex, (std::vector<int>{1, 3}));
        seen.insert(all[0]->mySeat);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 3}));
}

TEST_F(CustomerSpawning, NoSeatFreeMeansNoCustomerAndThePermissionWaits) {
    test::loadFixture(*e, "session_diner");
    auto* session = sessionController(*e);
    session->availableSeatForCustomers.assign(4, false);
    test::runFrames(*e, 300);
    EXPECT_TRUE(customersOf(*e).empty());
    EXPECT_TRUE(session->canCreateNewCustomer);
    EXPECT_TRUE(session->freeSeatIndex.empty());
    session->availableSeatForCustomers[2] = true;
    test::runFrames(*e, 1);
    ASSERT_EQ(customersOf(*e).size(), 1u);
    EXPECT_EQ(customersOf(*e)[0]->mySeat, 2);
}

TEST_F(CustomerSpawning, NothingIsSpawnedOnceTheSessionHasEnded) {
    e->settings().setString(keys::kGameMode, "CAREER");
    e->settings().setInt(keys::kCareerGoalBallance, 500);
    e->settings().setInt(keys::kCareerAvailableTime, 5);
    test::loadFixture(*e, "session_diner");
    test::runFrames(*e, 250);
    ASSERT_TRUE(MainGameController::gameIsFinished);
    ASSERT_EQ(customersOf(*e).size(), 1u);
    ObjRef first = customersOf(*e)[0]->gameObject().ref();
    test::runFrames(*e, 750);  // well past the cooldown; the first customer still waits
    ASSERT_EQ(customersOf(*e).size(), 1u);
    EXPECT_EQ(customersOf(*e)[0]->gameObject().ref(), first);
}

}  // namespace
}  // namespace sh
