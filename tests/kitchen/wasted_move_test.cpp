// Every refused or wasted move in the game scene shows and sounds: an item
// let go over nothing, or onto a busy grill or coffee maker, goes up in a
// puff with a soft sound; a side item let go over a customer that ordered
// none hops back where it came from, and the customer does not take it.
#include "customers/customer_controller.h"
#include "kitchen/kitchen_support.h"
#include "side_orders/candy_controller.h"
#include "side_orders/coffee_maker_controller.h"
#include "side_orders/side_request_mover.h"
#include "side_orders/side_requests_controller.h"

namespace sh::test {
namespace {

const Vec3 kFloor(3, -1, 0);  // between the counter and the dispensers: no target near

class WastedMove : public KitchenTest {
protected:
    void SetUp() override { loadGame(); }
    // The puffs alive now, with where they are.
    std::vector<GameObject*> puffs() {
        std::vector<GameObject*> out;
        e->world().forEach([&](GameObject& o) {
            if (o.name() == "Puff" && !o.destroyed()) out.push_back(&o);
        });
        return out;
    }
    // The sound a feedback object plays, "" when it plays none.
    static std::string soundOf(GameObject* o) {
        auto* s = o ? o->get<AudioSource>() : nullptr;
        return s && s->isPlaying() && s->clip ? s->clip->name : "";
    }
    GameObject* firstNamed(const std::string& name) {
        GameObject* found = nullptr;
        e->world().forEach([&](GameObject& o) {
            if (!found && o.name() == name && !o.destroyed()) found = &o;
        });
        return found;
    }
    // A seated customer, its order showing, that wants no side item.
    CustomerController* seatedWithoutSide() {
        for (int i = 0; i < 600; ++i) {
            for (GameObject* o : e->findAllWithTag("customer"))
                if (auto* c = o->get<CustomerController>(); c && c->acceptsItems()) {
                    c->customerSideReq = -1;  // whatever it drew: this one orders no side item
                    return c;
                }
            e->runFrame();
        }
        return nullptr;
    }
};

TEST_F(WastedMove, ABunLetGoOverTheFloorPuffsAwayWithASoftSound) {
    GameObject* bun = takeFrom("Dispenser-BottomBun");
    moveTo(kFloor);
    const ObjRef item = bun->ref();
    release();
    EXPECT_FALSE(item) << "the bun is gone";
    EXPECT_EQ(MainGameController::deliveryQueueItems, 0);
    const auto seen = puffs();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NEAR(seen[0]->position().x, kFloor.x, 1e-4f);
    EXPECT_NEAR(seen[0]->position().y, kFloor.y, 1e-4f);
    EXPECT_EQ(soundOf(seen[0]), "puff");
    EXPECT_LT(seen[0]->get<AudioSource>()->volume, 1.0f) << "a soft sound";
    const Vec3 start = seen[0]->localScale();
    runFrames(*e, 10);
    EXPECT_GT(seen[0]->localScale().x, start.x) << "it grows";
    EXPECT_LT(seen[0]->get<Renderer>()->material().color.a, 1.0f) << "and fades";
    runFrames(*e, 20);
    EXPECT_TRUE(puffs().empty()) << "and is gone by itself";
}

TEST_F(WastedMove, APattyDroppedOnABusyGrillPuffsTheOneOnItCooksOn) {
    GameObject* first = patty();
    ASSERT_TRUE(grillCtl()->isOn);
    runFrames(*e, 50);
    GameObject* second = takeFrom("Dispenser-Patty");
    moveTo(grill()->position());
    const ObjRef lost = second->ref();
    release();
    EXPECT_FALSE(lost);
    EXPECT_EQ(puffs().size(), 1u);
    EXPECT_EQ(first->parent(), grill()) << "the first patty still lies there";
}

TEST_F(WastedMove, CandyLetGoAwayFromEveryCustomerPuffsAndCostsNothing) {
    const int stock = CandyController::availableCandy;
    press(obj("CandyJar")->position());
    e->runFrame();
    moveTo(kFloor);
    release();
    EXPECT_EQ(count("DeliveryCandy"), 0);
    EXPECT_EQ(puffs().size(), 1u);
    EXPECT_EQ(CandyController::availableCandy, stock);
}

TEST_F(WastedMove, FriesOverACustomerThatOrderedNoneHopBackAndAreNotTaken) {
    CustomerController* guest = seatedWithoutSide();
    ASSERT_NE(guest, nullptr);
    const Vec3 home = obj("FriesDispenser")->position() + Vec3(0, 0, -1);
    GameObject* fries = takeFrom("FriesDispenser");
    moveTo(guest->gameObject().position());
    const ObjRef item = fries->ref();
    release();
    ASSERT_TRUE(item) << "refused, not lost on the spot";
    EXPECT_TRUE(puffs().empty());
    EXPECT_EQ(soundOf(firstNamed("BounceSound")), "bounce");
    EXPECT_FALSE(guest->isLeaving);
    EXPECT_EQ(linesLogged(*e, "Order is not correct."), 0);
    const float before = distance(item->position(), home);
    runFrames(*e, 10);
    EXPECT_LT(distance(item->position(), home), before) << "on its way back";
    runFrames(*e, 20);
    EXPECT_FALSE(item) << "back in its dispenser";
    EXPECT_FALSE(SideRequestsController::canDeliverSideRequest);
}

TEST_F(WastedMove, ACoffeeRefusedHopsBackOntoTheMachineAndRestsThere) {
    CustomerController* guest = seatedWithoutSide();
    ASSERT_NE(guest, nullptr);
    GameObject* machine = obj("CoffeeMaker");
    takeFrom("CoffeeDispenser");
    moveTo(machine->position());
    release();
    runFrames(*e, 260);  // the 5 s of work
    GameObject* cup = nullptr;
    for (GameObject* o : e->findAllWithTag("sideRequest"))
        if (o->get<SideRequestMover>()) cup = o;
    ASSERT_NE(cup, nullptr) << "the coffee is ready";
    press(cup->position());
    moveTo(guest->gameObject().position());
    release();
    EXPECT_EQ(soundOf(firstNamed("BounceSound")), "bounce");
    runFrames(*e, 30);
    const Vec3 rest = machine->position() + Vec3(0.35f, -0.35f, -0.1f);
    EXPECT_TRUE(near(cup->position(), rest, 1e-4f)) << "resting on the machine";
    EXPECT_EQ(cup->tag(), "sideRequest") << "and can be picked up again";
    EXPECT_FALSE(machine->get<CoffeeMakerController>()->isEmpty) << "the machine still holds it";
    EXPECT_FALSE(guest->isLeaving);
}

}  // namespace
}  // namespace sh::test
