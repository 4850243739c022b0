// The coffee maker and raw side items: setting an item in, the work, the processed
// item's second drag, and the machine staying busy until its item is gone.
#include "side_orders/side_support.h"

namespace sh {
namespace {

using namespace sidetest;

const Vec3 kCoffeeDispenser(7.4f, -4.6f, 0);
// An offset from the machine's position, not a world point: callers add it to machine->position().
// A raw item sits here while it is worked on.
const Vec3 kProcessSpot(0.15f, -0.45f, -0.1f);
// The offset used after a finished item has been lifted off and let go without a taker. It differs
// from kProcessSpot in x and y, so expectAt can tell the two apart.
const Vec3 kRestSpot(0.35f, -0.35f, -0.1f);

GameObject* machineObj(Engine& e) { return e.findWithTag("coffeeMaker"); }

// Compares world positions axis by axis with a small tolerance, because a parented item's position
// may carry float rounding. The checks are non-fatal, so one call can report several wrong axes.
void expectAt(GameObject* o, const Vec3& p) {
    EXPECT_NEAR(o->position().x, p.x, 1e-4);
    EXPECT_NEAR(o->position().y, p.y, 1e-4);
    EXPECT_NEAR(o->position().z, p.z, 1e-4);
}

// Takes a raw coffee and drops it on the machine by finger; returns the item.
GameObject* setCoffeeIn(Engine& e) {
    press(e, kCoffeeDispenser);
    // The item exists only after the press, and it bears this name only until it is processed.
    // Callers therefore keep the returned pointer instead of looking the item up again. The
    // pointer is null if the dispenser gave nothing.
    GameObject* item = obj(e, "Side3-RAW");
    moveTo(e, machineObj(e)->position());
    liftAndRelease(e);
    return item;
}

// Runs frames until the item in the machine is processed; the number of frames it took.
int framesUntilProcessed(Engine& e, SideRequestMover* mover, int limit) {
    int n = 0;
    // The flag is tested before each frame, so an item that is already processed gives 0. If the
    // work does not finish, the loop stops and returns limit, which a caller must tell from a real
    // count by its own check.
    while (!mover->isProcessed && n < limit) {
        test::runFrames(e, 1);
        ++n;
    }
    return n;
}

TEST(CoffeeMaker, IdleAtStartAndTintedWhileARawItemIsDraggedNearIt) {
    auto e = openFixture("side_station");
    GameObject* machine = machineObj(*e);
    auto* maker = coffeeMaker(*e);
    EXPECT_TRUE(maker->isEmpty);
    EXPECT_FALSE(maker->isOn);
    EXPECT_EQ(lookOf(obj(*e, "StatusLight")), "light_off");
    EXPECT_FALSE(obj(*e, "CoffeePour")->activeSelf());
    // The frame counts in the tests below rest on this value: 5.0 s divided by 0.02 s a frame.
    EXPECT_FLOAT_EQ(CoffeeMakerController::processTimer, 5.0f);

    press(*e, kCoffeeDispenser);
    // An offset of 0.5 is inside the drop distance of 1 and tints the machine grey; 2.0 is outside
    // it and must bring the plain white back while the item is still held.
    moveTo(*e, machine->position().x + 0.5f, machine->position().y);
    EXPECT_EQ(colourOf(machine), (Color{0.5f, 0.5f, 0.5f, 1}));
    moveTo(*e, machine->position().x + 2.0f, machine->position().y);
    EXPECT_EQ(colourOf(machine), (Color{1, 1, 1, 1}));
}

TEST(CoffeeMaker, WorksFiveSecondsOfGameTimeWithLightAndPouring) {
    auto e = openFixture("side_station");
    GameObject* machine = machineObj(*e);
    const Vec3 scaleBefore = Vec3(1);  // the template's scale
    GameObject* item = setCoffeeIn(*e);
    ASSERT_NE(item, nullptr);
    auto* mover = item->get<SideRequestMover>();
    auto* maker = coffeeMaker(*e);
    EXPECT_EQ(item->parent(), machine);
    expectAt(item, machine->position() + kProcessSpot);
    // The item shrinks to two thirds, so 1 becomes about 0.667. The lossy (world) scale is read
    // because the item is now a child of the machine and its local scale is relative to that
    // parent.
    EXPECT_NEAR(item->lossyScale().x, scaleBefore.x / 1.5f, 1e-5);
    EXPECT_NEAR(item->lossyScale().y, scaleBefore.y / 1.5f, 1e-5);
    EXPECT_EQ(colourOf(machine), (Color{1, 1, 1, 1}));
    EXPECT_TRUE(mover->isProcessing);
    EXPECT_TRUE(mover->processFlag);
    // isFinished is already true when the work has just begun, so it does not tell that the coffee
    // is done. isProcessed is the flag for that, and framesUntilProcessed waits for it.
    EXPECT_TRUE(mover->isFinished);
    EXPECT_TRUE(maker->isOn);
    EXPECT_FALSE(maker->isEmpty);
    EXPECT_TRUE(machine->get<AudioSource>()->isPlaying());
    EXPECT_EQ(machine->get<AudioSource>()->clip->name, "pour");

    // The light and the pouring are checked a frame after isOn changes, here and again when the
    // work ends. Checking them in the same frame would tie the test to the update order of the
    // objects.
    test::runFrames(*e, 1);
    EXPECT_EQ(lookOf(obj(*e, "StatusLight")), "light_cooking");
    EXPECT_TRUE(obj(*e, "CoffeePour")->activeSelf());
    // The work began in the release frame: 5.0 s at 0.02 s a frame is 250 frames.
    const int frames = 1 + framesUntilProcessed(*e, mover, 400);
    EXPECT_GE(frames, 249);
    EXPECT_LE(frames, 251);

    EXPECT_FALSE(mover->isProcessing);
    // Name and tag both change when the work ends, so a lookup by "Side3-RAW" or "rawSideRequest"
    // no longer finds this item.
    EXPECT_EQ(item->name(), "Side3");
    EXPECT_EQ(item->tag(), "sideRequest");
    EXPECT_EQ(lookOf(item), "side_coffee_full");
    // The mover has no target between the end of the work and the next drag; after a drag that
    // finds no taker, the target is the machine again.
    EXPECT_FALSE(mover->target);
    EXPECT_FALSE(maker->isOn);
    // Off but not empty: the finished item still occupies the machine, and this state is what
    // blocks the next raw item.
    EXPECT_FALSE(maker->isEmpty);
    EXPECT_FALSE(SideRequestsController::canDeliverSideRequest);
    test::runFrames(*e, 1);
    EXPECT_EQ(lookOf(obj(*e, "StatusLight")), "light_off");
    EXPECT_FALSE(obj(*e, "CoffeePour")->activeSelf());
}

TEST(CoffeeMaker, TheWorkStandsStillAtTimeScaleZero) {
    auto e = openFixture("side_station");
    auto* mover = setCoffeeIn(*e)->get<SideRequestMover>();
    test::runFrames(*e, 99);  // 100 of the 250 frames done
    e->time().setTimeScale(0);
    // At normal speed 500 frames are 10 s, twice the whole work, so a timer that ignored the time
    // scale would have finished here.
    test::runFrames(*e, 500);
    EXPECT_TRUE(mover->isProcessing);
    EXPECT_FALSE(mover->isProcessed);
    EXPECT_TRUE(coffeeMaker(*e)->isOn);
    EXPECT_EQ(lookOf(obj(*e, "StatusLight")), "light_cooking");
    e->time().setTimeScale(1);
    // 250 frames less the 100 done before the pause leave 150, give or take one. A restarted timer
    // would need about 250 and fail.
    const int rest = framesUntilProcessed(*e, mover, 400);
    EXPECT_GE(rest, 149);
    EXPECT_LE(rest, 151);
}

TEST(CoffeeMaker, RawItemIsSetInOnlyWhenDroppedCloserThanOne) {
    struct Case {
        float offset;
        bool setIn;
    };
    // The limit is strict: exactly 1.0 is refused and 0.99 is accepted.
    for (const Case c : {Case{1.0f, false}, Case{0.99f, true}, Case{1.5f, false}, Case{0.0f, true}}) {
        SCOPED_TRACE(c.offset);
        auto e = openFixture("side_station");
        GameObject* machine = machineObj(*e);
        press(*e, kCoffeeDispenser);
        GameObject* item = obj(*e, "Side3-RAW");
        // The finger has ended but the item is not yet released; that happens in the single frame
        // run below. A position set in between is thus the one the drop is judged by.
        lift(*e);
        // Placed exactly, after the finger has stopped moving it.
        item->setPosition(machine->position() + Vec3(c.offset, 0, 0));
        // Read before the release frame, because being set in shrinks the item.
        const Vec3 scaleBefore = item->lossyScale();
        test::runFrames(*e, 1);
        if (c.setIn) {
            // This stops the case before item is used: a refused item is destroyed, and the plain
            // pointer would then dangle.
            ASSERT_NE(obj(*e, "Side3-RAW"), nullptr);
            EXPECT_EQ(item->parent(), machine);
            expectAt(item, machine->position() + kProcessSpot);
            EXPECT_NEAR(item->lossyScale().x, scaleBefore.x * 2 / 3, 1e-5);
            EXPECT_NEAR(item->lossyScale().y, scaleBefore.y * 2 / 3, 1e-5);
            EXPECT_NEAR(item->lossyScale().z, scaleBefore.z * 2 / 3, 1e-5);
            EXPECT_FALSE(coffeeMaker(*e)->isEmpty);
        } else {
            EXPECT_EQ(obj(*e, "Side3-RAW"), nullptr);
            EXPECT_TRUE(coffeeMaker(*e)->isEmpty);
            EXPECT_FALSE(coffeeMaker(*e)->isOn);
        }
    }
}

TEST(CoffeeMaker, BusyMachineRefusesAnotherRawItemWhereverItIsDropped) {
    auto e = openFixture("side_station");
    GameObject* machine = machineObj(*e);
    auto* first = setCoffeeIn(*e)->get<SideRequestMover>();
    // Stage 0 tries a second item during the work, stage 1 while the finished item waits. The
    // machine must refuse in both, although it is switched off in the second.
    for (int stage = 0; stage < 2; ++stage) {
        SCOPED_TRACE(stage == 0 ? "working" : "holding the processed item");
        // 60 frames are 1.2 s against a cooldown of 1 s. They are also far fewer than the 250
        // frames of work, so the first item is still being worked on in stage 0.
        test::runFrames(*e, 60);  // past the dispenser's cooldown
        // While the first one is worked on it is still a raw item itself.
        const size_t rawBefore = e->findAllWithTag("rawSideRequest").size();
        press(*e, kCoffeeDispenser);
        ASSERT_EQ(e->findAllWithTag("rawSideRequest").size(), rawBefore + 1);
        // The second item is taken as the last one found. An ObjRef is used because it turns false
        // when the object is destroyed, which the check after the release needs.
        ObjRef second = e->findAllWithTag("rawSideRequest").back();
        moveTo(*e, machine->position());
        // The tint shows nearness only: a busy machine turns grey too, yet refuses the drop.
        EXPECT_EQ(colourOf(machine), (Color{0.5f, 0.5f, 0.5f, 1}));
        liftAndRelease(*e);
        EXPECT_FALSE(second);
        EXPECT_EQ(e->findAllWithTag("rawSideRequest").size(), rawBefore);
        EXPECT_EQ(colourOf(machine), (Color{1, 1, 1, 1}));
        EXPECT_FALSE(coffeeMaker(*e)->isEmpty);
        // Finishing the first item is what moves the test into stage 1; the frame count itself is
        // not needed.
        if (stage == 0) framesUntilProcessed(*e, first, 400);
    }
    ASSERT_NE(obj(*e, "Side3"), nullptr);
    EXPECT_EQ(obj(*e, "Side3")->get<SideRequestMover>(), first);
}

// Carries the processed item from the machine to `to` and lets go.
void secondDrag(Engine& e, GameObject* item, const Vec3& to) {
    // The item must already be processed. The press goes to the item's own position, which lies
    // off the machine's centre. Picking it up changes its tag and makes it deliverable, and a
    // carried item stays at z -0.5 whatever to.z says. After the release the item may be gone, so
    // callers check that themselves.
    press(e, item->position());
    EXPECT_TRUE(IngredientsController::itemIsInHand);
    EXPECT_EQ(item->tag(), "deliverySideRequest");
    EXPECT_TRUE(SideRequestsController::canDeliverSideRequest);
    moveTo(e, to);
    EXPECT_NEAR(item->position().x, to.x, 1e-3);
    EXPECT_NEAR(item->position().y, to.y, 1e-3);
    EXPECT_FLOAT_EQ(item->position().z, -0.5f);
    liftAndRelease(e);
}

TEST(CoffeeMaker, ProcessedItemDraggedToNobodyRestsAtItsSecondSpotAndKeepsTheMachineBusy) {
    auto e = openFixture("side_customers");
    const auto guests = customers(*e);
    ASSERT_EQ(guests.size(), 2u);
    // Customers count side orders from 0 while dispensers count from 1: the coffee is sideReqID 3
    // on its mover and 2 here.
    for (CustomerController* c : guests) c->customerSideReq = 2;  // both want a coffee
    GameObject* machine = machineObj(*e);
    GameObject* item = setCoffeeIn(*e);
    ObjRef itemRef = item;
    auto* mover = item->get<SideRequestMover>();
    framesUntilProcessed(*e, mover, 400);

    secondDrag(*e, item, Vec3(-6, -1, 0));
    // The ObjRef is checked before item is used again, since a destroyed item would leave that
    // pointer dangling.
    ASSERT_TRUE(itemRef);
    EXPECT_EQ(item->parent(), machine);
    expectAt(item, machine->position() + kRestSpot);
    EXPECT_EQ(item->tag(), "sideRequest");
    EXPECT_EQ(mover->target.get(), machine);
    EXPECT_FALSE(SideRequestsController::canDeliverSideRequest);
    EXPECT_FALSE(coffeeMaker(*e)->isEmpty);
    // The extra frames show that the item stays at the rest spot and does not drift or vanish
    // later.
    test::runFrames(*e, 30);
    expectAt(item, machine->position() + kRestSpot);

    // It can be picked up again and is handed to the customer it is carried to.
    const std::string handedOver =
        guests[1]->gameObject().name() + " received a side-request, ID: 2 - Original request ID was: 2";
    press(*e, item->position());
    EXPECT_EQ(item->tag(), "deliverySideRequest");
    moveTo(*e, guests[1]->gameObject().position());
    EXPECT_TRUE(guests[1]->isCloseEnoughToSideRequest);
    liftAndRelease(*e);
    EXPECT_EQ(timesLogged(*e, handedOver), 1);
    // The machine is free as soon as the coffee is handed over, although the item object lives on
    // for a moment.
    EXPECT_TRUE(coffeeMaker(*e)->isEmpty);
    EXPECT_EQ(colourOf(machine), (Color{1, 1, 1, 1}));
    EXPECT_FALSE(SideRequestsController::canDeliverSideRequest);
    // Gone 0.05 s after the hand-over, and handed over once.
    EXPECT_TRUE(itemRef);
    // Three frames are 0.06 s, just past the 0.05 s delay. The log is counted again afterwards
    // because the item could have been delivered twice while it still existed.
    test::runFrames(*e, 3);
    EXPECT_FALSE(itemRef);
    EXPECT_EQ(timesLogged(*e, handedOver), 1);

    // The machine takes a new item again.
    test::runFrames(*e, 50);
    GameObject* next = setCoffeeIn(*e);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->parent(), machine);
    EXPECT_TRUE(coffeeMaker(*e)->isOn);
}

// This fixture has no customers, and the outcome differs from the test above: the released item is
// destroyed instead of going back to its rest spot, and the machine is freed.
TEST(CoffeeMaker, ProcessedItemLetGoWithNoCustomerInTheSceneIsGoneAndTheMachineFree) {
    auto e = openFixture("side_station");
    GameObject* machine = machineObj(*e);
    GameObject* item = setCoffeeIn(*e);
    framesUntilProcessed(*e, item->get<SideRequestMover>(), 400);
    press(*e, item->position());
    moveTo(*e, 0, -1);
    lift(*e);
    test::runFrames(*e, 1);
    EXPECT_EQ(obj(*e, "Side3"), nullptr);
    EXPECT_TRUE(coffeeMaker(*e)->isEmpty);
    EXPECT_FALSE(coffeeMaker(*e)->isOn);
    EXPECT_EQ(colourOf(machine), (Color{1, 1, 1, 1}));
    EXPECT_FALSE(SideRequestsController::canDeliverSideRequest);
}

TEST(CoffeeMaker, RawItemIsNeverOfferedToCustomers) {
    auto e = openFixture("side_customers");
    GameObject* machine = machineObj(*e);
    press(*e, kCoffeeDispenser);
    GameObject* item = obj(*e, "Side3-RAW");
    CustomerController* guest = customers(*e).front();
    // The guest wants exactly this coffee, so the raw state alone must keep it from being offered.
    guest->customerSideReq = 2;
    moveTo(*e, guest->gameObject().position());
    EXPECT_FALSE(guest->isCloseEnoughToSideRequest);
    EXPECT_FALSE(SideRequestsController::canDeliverSideRequest);
    moveTo(*e, machine->position());
    liftAndRelease(*e);
    auto* mover = item->get<SideRequestMover>();
    // 260 frames are slightly more than the 250 the work takes. Checking after each one catches an
    // item that is deliverable for even a single frame.
    for (int i = 0; i < 260 && !mover->isProcessed; ++i) {
        test::runFrames(*e, 1);
        EXPECT_NE(item->tag(), "deliverySideRequest");
        EXPECT_FALSE(SideRequestsController::canDeliverSideRequest);
    }
    EXPECT_TRUE(mover->isProcessed);
    // Touching the machine's side rather than the item does not pick it up.
    press(*e, machine->position() + Vec3(-0.7f, 0.7f, 0));
    EXPECT_EQ(item->tag(), "sideRequest");
    EXPECT_FALSE(IngredientsController::itemIsInHand);
}

}  // namespace
}  // namespace sh
