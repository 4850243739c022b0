// Side-order dispensers and ready side items, through the real side-order part of
// the game scene and finger input pushed into the engine.
#include "side_orders/side_support.h"

namespace sh {
namespace {

using namespace sidetest;

// Presses or slides a finger onto the dispensers and follows the item that appears, from creation
// through carrying to delivery or loss. Ready items carry the tag deliverySideRequest and raise
// canDeliverSideRequest; raw ones carry rawSideRequest and leave that flag down, since they need a
// machine first. Both kinds set the shared in-hand flag, which blocks further items until the hand
// is empty. Timing is counted in frames of 0.02 s, and a release takes two frames: one in which
// the touch ends, one in which the item reacts.
const Vec3 kFries(4.6f, -4.6f, 0);
const Vec3 kSoda(6.0f, -4.6f, 0);
const Vec3 kCoffee(7.4f, -4.6f, 0);

TEST(SideDispensers, ReadyItemComesOutInFrontOfTheDispenserAndIsCarried) {
    auto e = openFixture("side_station");
    press(*e, kFries);
    GameObject* item = obj(*e, "Side1");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->tag(), "deliverySideRequest");
    EXPECT_NEAR(item->position().x, 4.6f, 1e-5);
    EXPECT_NEAR(item->position().y, -4.6f, 1e-5);
    // The item starts at depth -1 and moves to -0.5 once it follows the finger, so the two depths
    // tell a fresh item from a carried one.
    EXPECT_NEAR(item->position().z, -1.0f, 1e-5);
    EXPECT_NEAR(quatToEuler(item->rotation()).y, 180.0f, 1e-3);
    EXPECT_EQ(item->localScale(), Vec3(1, 1, 1)) << "side items keep their template's scale";
    // Off for a ready item, whereas a raw one keeps its collider on.
    EXPECT_FALSE(item->get<BoxCollider>()->enabled());
    EXPECT_EQ(item->get<SideRequestMover>()->sideReqID, 1);
    EXPECT_FALSE(item->get<SideRequestMover>()->needsProcess);
    EXPECT_TRUE(SideRequestsController::canDeliverSideRequest);
    EXPECT_TRUE(IngredientsController::itemIsInHand);

    moveTo(*e, 0, -1);
    EXPECT_NEAR(item->position().x, 0.0f, 1e-3);
    EXPECT_NEAR(item->position().y, -1.0f, 1e-3);
    EXPECT_FLOAT_EQ(item->position().z, -0.5f);
}

TEST(SideDispensers, ReadyItemLetGoOverEmptyFloorIsGoneAndNoLongerDeliverable) {
    auto e = openFixture("side_customers");
    press(*e, kSoda);
    // A reference that turns false once the object is destroyed, so it can still be tested after
    // the release, which a plain pointer could not.
    ObjRef item = e->findWithTag("deliverySideRequest");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->name(), "Side2");
    moveTo(*e, -6, -1);
    lift(*e);
    // The finger has only just ended: the item is still carried.
    ASSERT_TRUE(item);
    EXPECT_TRUE(SideRequestsController::canDeliverSideRequest);
    test::runFrames(*e, 1);
    EXPECT_FALSE(item);
    EXPECT_EQ(e->findWithTag("deliverySideRequest"), nullptr);
    EXPECT_FALSE(SideRequestsController::canDeliverSideRequest);
}

TEST(SideDispensers, OfTwoCloseCustomersTheOneFoundLastGetsTheItem) {
    auto e = openFixture("side_customers");
    const auto guests = customers(*e);
    ASSERT_EQ(guests.size(), 2u);
    // Requests count from 0 while sideReqID and the template names count from 1: the soda is Side2
    // but request 1, and the log line below uses the lower number too.
    for (CustomerController* c : guests) c->customerSideReq = 1;  // both want a soda
    press(*e, kSoda);
    ObjRef item = e->findWithTag("deliverySideRequest");
    ASSERT_TRUE(item);
    // The midpoint keeps both guests in reach, so the choice rests on the order in which they are
    // found and not on distance.
    moveTo(*e, (guests[0]->gameObject().position() + guests[1]->gameObject().position()) * 0.5f);
    EXPECT_TRUE(guests[0]->isCloseEnoughToSideRequest);
    EXPECT_TRUE(guests[1]->isCloseEnoughToSideRequest);
    liftAndRelease(*e);
    EXPECT_FALSE(item);
    const std::string tail = " received a side-request, ID: 1 - Original request ID was: 1";
    EXPECT_EQ(timesLogged(*e, guests[1]->gameObject().name() + tail), 1);
    EXPECT_EQ(timesLogged(*e, guests[0]->gameObject().name() + tail), 0);
    // Only the receiver's request is fulfilled; the other guest stays unserved although the same
    // item was in reach.
    EXPECT_TRUE(guests[1]->sideRequestIsFulfilled);
    EXPECT_FALSE(guests[0]->sideRequestIsFulfilled);
}

TEST(SideDispensers, RawItemKeepsItsColliderAndIsNotDeliverable) {
    auto e = openFixture("side_station");
    EXPECT_EQ(lookOf(obj(*e, "CoffeeDispenser")), "side_coffee_empty");
    press(*e, kCoffee);
    GameObject* item = obj(*e, "Side3-RAW");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->tag(), "rawSideRequest");
    EXPECT_TRUE(item->get<BoxCollider>()->enabled());
    // The mover carries what the later steps need: which item it is, that it is still raw, and the
    // tag of the machine that processes it.
    auto* mover = item->get<SideRequestMover>();
    EXPECT_EQ(mover->sideReqID, 3);
    EXPECT_TRUE(mover->needsProcess);
    EXPECT_EQ(mover->processorTag, "coffeeMaker");
    // The two flags part ways here: the hand is full, but no customer may take the item yet.
    EXPECT_FALSE(SideRequestsController::canDeliverSideRequest);
    EXPECT_TRUE(IngredientsController::itemIsInHand);
}

TEST(SideDispensers, RefusesWhileAnythingIsHeldOrTheSessionIsOver) {
    struct Case {
        const char* what;
        bool inHand;
        bool finished;
    };
    for (const Case c : {Case{"item in hand", true, false}, Case{"session finished", false, true}}) {
        SCOPED_TRACE(c.what);
        auto e = openFixture("side_station");
        // Needs to be set directly before the touch, as an idle frame would let the kitchen's
        // dispensers clear it.
        IngredientsController::itemIsInHand = c.inHand;
        MainGameController::gameIsFinished = c.finished;
        test::touchDown(*e, kFries.x, kFries.y);
        // The dispenser runs before the hand releaser sees the new touch.
        e->runFrame();
        EXPECT_EQ(obj(*e, "Side1"), nullptr);
        EXPECT_FALSE(SideRequestsController::canDeliverSideRequest);
        // A refused press makes no sound either.
        EXPECT_FALSE(obj(*e, "FriesDispenser")->get<AudioSource>()->isPlaying());
        // Static, so it is put back before the next engine uses it.
        MainGameController::gameIsFinished = false;
    }
}

TEST(SideDispensers, AnIngredientInHandSlidOntoADispenserTakesNothing) {
    auto e = openFixture("side_station");
    press(*e, -6.5f, -4.6f);  // the kitchen's first ingredient dispenser
    ASSERT_TRUE(IngredientsController::itemIsInHand);
    // Passes over a dispenser of ready items and one of raw items, which is why both tags are
    // looked for afterwards.
    moveTo(*e, kFries);
    moveTo(*e, kCoffee);
    EXPECT_EQ(e->findWithTag("deliverySideRequest"), nullptr);
    EXPECT_EQ(e->findWithTag("rawSideRequest"), nullptr);
    EXPECT_FALSE(SideRequestsController::canDeliverSideRequest);
}

TEST(SideDispensers, OneItemASecondFromEachDispenser) {
    auto e = openFixture("side_station");
    auto* fries = obj(*e, "FriesDispenser")->get<SideRequestsController>();
    EXPECT_FLOAT_EQ(fries->delayTime, 1.0f);
    press(*e, kFries);  // frame 1, game time 0.02
    liftAndRelease(*e);
    ASSERT_EQ(obj(*e, "Side1"), nullptr);
    // Game time 0.98: still cooling down.
    test::runFrames(*e, 45);
    // Frame 1 + 2 + 45 + 1 = 49, at 0.98 s, is still short of 1.02, when the second that began at
    // 0.02 is over.
    press(*e, kFries);
    EXPECT_EQ(obj(*e, "Side1"), nullptr);
    EXPECT_FALSE(fries->canCreate);
    liftAndRelease(*e);
    // Another dispenser is not held up by this one.
    press(*e, kSoda);
    // Frame 52, at 1.04 s. Each dispenser has its own canCreate, so the soda's first item does not
    // wait for the fries.
    EXPECT_NE(obj(*e, "Side2"), nullptr);
    liftAndRelease(*e);
    // Past 1.02 the fries dispenser is ready again.
    press(*e, kFries);
    // Frame 55, at 1.10 s.
    EXPECT_NE(obj(*e, "Side1"), nullptr);
}

TEST(SideDispensers, TheScenesDelayHasNoEffect) {
    auto e = openFixture("side_quick_dispenser");
    // The scene file asks for 0.1, but the value read after loading is 1.
    EXPECT_FLOAT_EQ(obj(*e, "QuickFries")->get<SideRequestsController>()->delayTime, 1.0f);
    press(*e, 0, -4);
    liftAndRelease(*e);
    test::runFrames(*e, 10);  // 0.26 s: well past the scene's 0.1
    // Frame 14, at 0.28 s: a delay of 0.1 would have ended at 0.12, so the refusal shows that the
    // full second is in force.
    press(*e, 0, -4);
    EXPECT_EQ(obj(*e, "Side1"), nullptr);
}

TEST(SideDispensers, SlidingOntoADispenserTakesAnItem) {
    auto e = openFixture("side_station");
    // The touch begins on bare ground with an empty hand. The later move brings no new touch, so a
    // held finger arriving over the dispenser is enough.
    press(*e, 2, -3);
    EXPECT_EQ(e->findWithTag("deliverySideRequest"), nullptr);
    moveTo(*e, kSoda);
    GameObject* item = obj(*e, "Side2");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->tag(), "deliverySideRequest");
}

TEST(SideDispensers, BubblePictureShowsTheProcessedLookAndIsNeverDragged) {
    auto e = openFixture("side_station");
    // What a customer does with its side-order picture.
    const Vec3 at(-2, 3.2f, 0.2f);
    GameObject* picture = e->instantiate(TemplateRef{e->assets().getTemplate("Side3")}, at, Vec3(0, 180, 0));
    auto* mover = picture->get<SideRequestMover>();
    ASSERT_EQ(mover->beforeAfterMat.size(), 2u);
    // The second look is the processed one; the first is the raw item's.
    mover->setMaterial(mover->beforeAfterMat[1]);
    // With the mover disabled the picture ignores the finger, although it comes from the same
    // template as a carried item.
    mover->setEnabled(false);
    EXPECT_EQ(lookOf(picture), "side_coffee_full");

    const std::string tagBefore = picture->tag();
    press(*e, at);
    moveTo(*e, 0, -1);
    // Exact equality, without a tolerance, because the picture may not move at all.
    EXPECT_EQ(picture->position(), at);
    liftAndRelease(*e);
    test::runFrames(*e, 5);
    ASSERT_NE(obj(*e, "Coffee"), nullptr);
    EXPECT_EQ(picture->position(), at);
    EXPECT_EQ(picture->tag(), tagBefore);
    EXPECT_EQ(lookOf(picture), "side_coffee_full");
    EXPECT_FALSE(SideRequestsController::canDeliverSideRequest);
    // Touching the picture must not leave the hand marked as full, or the dispensers would refuse
    // the next item.
    EXPECT_FALSE(IngredientsController::itemIsInHand);
}

}  // namespace
}  // namespace sh
