// Side orders and candy in the game scene itself, with the session controller
// sending real customers to their seats.
#include "front_end/settings_keys.h"
#include "platform/settings/settings_store.h"
#include "side_orders/side_support.h"

namespace sh {
namespace {

using namespace sidetest;

// Plays side orders in the full game scene, where the session itself sends customers, so tests
// first run 500 frames (10 s) and then work with whoever is seated. Settings decide the mode and
// the candy rule and are written before the scene loads. Which customers come and what they want
// depends on the engine's seed; a test either overrides the request of a seated guest or tries
// seeds until a fitting one turns up.
const Vec3 kSodaDispenser(6.0f, -4.6f, 0);
const Vec3 kCoffeeDispenser(7.4f, -4.6f, 0);

// The candy argument counts only together with career; in ordinary play it is not written to the
// settings at all.
std::unique_ptr<Engine> openGame(uint64_t seed = 1, bool career = false, bool candy = true) {
    auto e = test::makeEngine({.seed = seed});
    test::resetSharedFields();
    // Ordinary play: the first-order guide, which holds the session for its customer, was seen before.
    e->settings().setInt(keys::kGuideDone, 1);
    if (career) {
        SettingsStore& s = e->settings();
        s.setString(keys::kGameMode, keys::kModeCareer);
        s.setInt(keys::kCareerAvailableTime, 120);
        s.setInt(keys::kCareerGoalBallance, 500);
        // One product in total, placed in slot 0: the count and the numbered entries have to
        // agree.
        s.setInt(keys::kAvailableProducts, 1);
        s.setInt(keys::careerProduct(0), 1);
        s.setInt(keys::kCanUseCandy, candy ? 1 : 0);
    }
    test::loadGameScene(*e, "Game-vx");
    return e;
}

// Leaves out guests still walking in and those on their way out, whose positions would change
// while a test aims at them.
std::vector<CustomerController*> seated(Engine& e) {
    std::vector<CustomerController*> out;
    for (CustomerController* c : customers(e))
        if (c->isOnSeat && !c->isLeaving) out.push_back(c);
    return out;
}

TEST(SideGameScene, ASodaReachesItsCustomerAfterACoffeeWasPutBackOnTheMachine) {
    auto e = openGame();
    test::runFrames(*e, 500);  // customers come from 2 s on and walk to their seats
    auto guests = seated(*e);
    ASSERT_FALSE(guests.empty());
    CustomerController* guest = guests.front();
    // Replaces whatever the session drew, so the test does not depend on the seed's orders.
    guest->customerSideReq = 1;  // a soda
    const Vec3 seat = guest->gameObject().position();

    // A coffee, processed and carried past the customer (who measures it) then put back.
    press(*e, kCoffeeDispenser);
    ObjRef coffee = e->findWithTag("rawSideRequest");
    moveTo(*e, e->findWithTag("coffeeMaker")->position());
    liftAndRelease(*e);
    ASSERT_TRUE(coffee);
    auto* mover = coffee->get<SideRequestMover>();
    // Waits for at most 300 frames, or 6 s, and stops as soon as the coffee is done. The assertion
    // after the loop tells success from running out of time.
    for (int i = 0; i < 300 && !mover->isProcessed; ++i) test::runFrames(*e, 1);
    ASSERT_TRUE(mover->isProcessed);
    press(*e, coffee->position());
    // Passes 2.5 units below the seat: near enough for the guest to take note of the coffee, but
    // it is not let go there.
    moveTo(*e, seat.x, seat.y - 2.5f);
    moveTo(*e, 0, -3.5f);
    liftAndRelease(*e);
    ASSERT_TRUE(coffee);
    // Back on the machine the coffee has lost its delivery tag, so a search for the carried item
    // finds the soda and not this cup.
    ASSERT_EQ(coffee->tag(), "sideRequest");
    // The guest still refers to the coffee from the pass. The soda has to replace this reference,
    // or the distance would be measured to the wrong object.
    EXPECT_EQ(guest->deliverySideRequest.get(), coffee.get());

    // The soda is the carried side item now, and the customer measures it.
    test::runFrames(*e, 60);
    press(*e, kSodaDispenser);
    ObjRef soda = e->findWithTag("deliverySideRequest");
    ASSERT_TRUE(soda);
    moveTo(*e, seat);
    EXPECT_EQ(guest->deliverySideRequest.get(), soda.get());
    EXPECT_TRUE(guest->isCloseEnoughToSideRequest);
    liftAndRelease(*e);
    EXPECT_EQ(
        timesLogged(*e, guest->gameObject().name() + " received a side-request, ID: 1 - Original request ID was: 1"),
        1);
    EXPECT_TRUE(guest->sideRequestIsFulfilled);
    EXPECT_FALSE(soda);
    // The delivery used up only the soda; the coffee is still in the scene.
    EXPECT_TRUE(coffee);
}

TEST(SideGameScene, ACoffeeOrderShowsTheFullCupAndThePictureCannotBeDragged) {
    // The first seed whose customers include one that wants a coffee.
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        // A fresh engine for each seed. Seeds without a coffee order are skipped, the first match
        // ends the test, and running through all 20 is a failure and not a silent pass.
        auto e = openGame(seed);
        test::runFrames(*e, 500);
        CustomerController* wantsCoffee = nullptr;
        for (CustomerController* c : seated(*e))
            if (c->customerSideReq == 2) wantsCoffee = c;
        if (!wantsCoffee) continue;
        SCOPED_TRACE(seed);
        GameObject* picture = wantsCoffee->sideReq.get();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(lookOf(picture), "side_coffee_full");
        // The disabled mover is what keeps the picture in place during the drag below.
        EXPECT_FALSE(picture->get<SideRequestMover>()->enabled());
        const Vec3 at = picture->position();
        press(*e, at);
        moveTo(*e, 0, -2);
        EXPECT_EQ(picture->position(), at);
        liftAndRelease(*e);
        EXPECT_TRUE(wantsCoffee->sideReq);
        EXPECT_EQ(picture->position(), at);
        EXPECT_FALSE(SideRequestsController::canDeliverSideRequest);
        EXPECT_FALSE(IngredientsController::itemIsInHand);
        return;
    }
    FAIL() << "no customer wanted a coffee with seeds 1 to 20";
}

TEST(SideGameScene, CandyJarFollowsTheSessionsCandyRule) {
    struct Case {
        bool career;
        bool candy;
        bool jarOn;
    };
    // Ordinary play has the jar on; in career the stored setting decides.
    for (const Case c : {Case{false, false, true}, Case{true, true, true}, Case{true, false, false}}) {
        SCOPED_TRACE(testing::Message() << "career " << c.career << ", candy " << c.candy);
        auto e = openGame(1, c.career, c.candy);
        // The search by tag passes over inactive objects while the search by name still finds
        // them, so together they show that the jar exists but is switched off.
        GameObject* jar = e->findWithTag("candy");
        if (!c.jarOn) {
            EXPECT_EQ(jar, nullptr);
            ASSERT_NE(obj(*e, "CandyJar"), nullptr);
            EXPECT_FALSE(obj(*e, "CandyJar")->activeSelf());
            test::runFrames(*e, 1);
            press(*e, -8.6f, -2.4f);
            EXPECT_EQ(obj(*e, "DeliveryCandy"), nullptr);
            EXPECT_FALSE(CandyController::canDeliverCandy);
            continue;
        }
        ASSERT_NE(jar, nullptr);
        test::runFrames(*e, 1);
        EXPECT_EQ(obj(*e, "CandyStock")->get<TextMesh>()->text, "x5");
        press(*e, jar->position());
        EXPECT_NE(obj(*e, "DeliveryCandy"), nullptr);
        EXPECT_TRUE(CandyController::canDeliverCandy);
    }
}

}  // namespace
}  // namespace sh
