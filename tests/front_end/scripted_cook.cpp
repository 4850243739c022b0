#include "front_end/scripted_cook.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "customers/customer_controller.h"
#include "kitchen/grill_controller.h"
#include "kitchen/ingredients_controller.h"
#include "kitchen/product_mover.h"
#include "session/main_game_controller.h"
#include "side_orders/coffee_maker_controller.h"
#include "side_orders/side_request_mover.h"
#include "support/engine_fixture.h"

namespace sh::test {

namespace {

constexpr const char* kDispensers[] = {"Dispenser-BottomBun", "Dispenser-Patty",  "Dispenser-Cheese",
                                       "Dispenser-Lettuce",   "Dispenser-Tomato", "Dispenser-Onion",
                                       "Dispenser-Pickles",   "Dispenser-TopBun"};
constexpr const char* kSides[] = {"FriesDispenser", "SodaDispenser", "CoffeeDispenser"};
constexpr int kPatty = 2;
constexpr int kCoffee = 2;
// An item counts as lying on a machine this close to it.
constexpr float kOnMachine = 1.5f;

// The item with this mover lying closest to a point, within kOnMachine.
template <class Mover>
ObjRef nearest(Engine& e, Vec3 at) {
    ObjRef found;
    float best = kOnMachine;
    e.world().forEach([&](GameObject& o) {
        if (o.destroyed() || !o.activeInHierarchy() || !o.get<Mover>() || distance(o.position(), at) >= best) return;
        best = distance(o.position(), at);
        found = o.ref();
    });
    return found;
}

}  // namespace

void ScriptedCook::playUntilTheEnd(int64_t maxFrames) {
    until_ = e_.frameCount() + maxFrames;
    while (!MainGameController::gameIsFinished && e_.frameCount() < until_) {
        if (CustomerController* c = mostImpatientCustomer()) serve(c->gameObject().ref());
        else e_.runFrame();
    }
}

CustomerController* ScriptedCook::mostImpatientCustomer() {
    CustomerController* found = nullptr;
    for (GameObject* o : e_.findAllWithTag("customer")) {
        auto* c = o->get<CustomerController>();
        if (!c || !c->isOnSeat || c->isLeaving || c->mainOrderIsFulfilled) continue;
        if (!found || c->currentCustomerPatience < found->currentCustomerPatience) found = c;
    }
    return found;
}

GameObject* ScriptedCook::obj(const std::string& name) {
    GameObject* o = byName(e_, name);
    EXPECT_NE(o, nullptr) << name;
    return o;
}

void ScriptedCook::frames(int n) { runFrames(e_, n); }

// A finger from `from` to `to`, let go there; the frame after the lift sees the release.
void ScriptedCook::carry(Vec3 from, Vec3 to) {
    touchDown(e_, from.x, from.y);
    frames(2);
    touchMove(e_, (from.x + to.x) / 2, (from.y + to.y) / 2);
    frames(1);
    touchMove(e_, to.x, to.y);
    frames(2);
    touchUp(e_);
    frames(2);
}

void ScriptedCook::fromDispenser(const char* name, Vec3 to) {
    GameObject* d = obj(name);
    if (!d) return;
    if (auto* ingredients = d->get<IngredientsController>())
        for (int i = 0; i < 100 && !ingredients->canCreate; ++i) e_.runFrame();
    carry(d->position(), to);
}

ObjRef ScriptedCook::patty() { return nearest<ProductMover>(e_, ProductMover::grillSpot(*obj("Grill"))); }

ObjRef ScriptedCook::cup(Vec3 machine) { return nearest<SideRequestMover>(e_, machine); }

// A raw patty onto the grill, when the grill is free.
void ScriptedCook::startPatty() {
    GameObject* grill = obj("Grill");
    if (grill && grill->get<GrillController>()->isEmpty) fromDispenser(kDispensers[kPatty - 1], grill->position());
}

// A cup into the coffee maker, when the machine is free.
void ScriptedCook::startCoffee() {
    GameObject* machine = obj("CoffeeMaker");
    if (machine && machine->get<CoffeeMakerController>()->isEmpty) fromDispenser(kSides[kCoffee], machine->position());
}

// The patty on the grill, once cooked, onto the plate.
void ScriptedCook::stackPatty(Vec3 plate) {
    GameObject* grill = obj("Grill");
    if (!grill) return;
    if (grill->get<GrillController>()->isEmpty) startPatty();
    auto* g = grill->get<GrillController>();
    for (int i = 0; i < 400 && !g->isWarm && !g->isOverburned; ++i) e_.runFrame();
    if (GameObject* p = patty().get()) carry(p->position(), plate);
}

void ScriptedCook::handOverSide(int side, const ObjRef& customer) {
    if (side != kCoffee) return fromDispenser(kSides[side], customer->position());
    GameObject* machine = obj("CoffeeMaker");
    if (!machine) return;
    if (machine->get<CoffeeMakerController>()->isEmpty) startCoffee();
    ObjRef coffee = cup(machine->position());
    auto ready = [&] { return !coffee || coffee->get<SideRequestMover>()->isProcessed; };
    for (int i = 0; i < 400 && !ready(); ++i) e_.runFrame();
    if (GameObject* c = coffee.get(); c && customer) carry(c->position(), customer->position());
}

// After a customer walked off mid-order: the plate and the grill emptied into the bin, so the
// next order starts clean (a cup in the coffee maker keeps for the next coffee).
void ScriptedCook::clearUp() {
    GameObject* bin = obj("TrashBin");
    GameObject* plate = obj("ServerPlate");
    GameObject* grill = obj("Grill");
    if (!bin || !plate || !grill) return;
    if (MainGameController::deliveryQueueItems > 0) carry(plate->position(), bin->position());
    if (!grill->get<GrillController>()->isEmpty)
        if (GameObject* p = patty().get()) carry(p->position(), bin->position());
}

// The burger stacked in order while the first patty cooks and the coffee brews, the plate to
// the customer, then the side order.
void ScriptedCook::serve(const ObjRef& customer) {
    auto* c = customer->get<CustomerController>();
    const std::vector<int> order = c->productIngredientsIDs;
    const int side = c->customerSideReq;
    GameObject* plateObj = obj("ServerPlate");
    if (!plateObj) return;
    const Vec3 plate = plateObj->position();
    if (MainGameController::deliveryQueueItems > 0) clearUp();
    if (side == kCoffee) startCoffee();
    if (std::find(order.begin(), order.end(), kPatty) != order.end()) startPatty();
    for (size_t i = 0; i < order.size(); ++i) {
        if (!customer || customer->get<CustomerController>()->isLeaving) return clearUp();
        if (order[i] != kPatty) {
            fromDispenser(kDispensers[order[i] - 1], plate);
            continue;
        }
        stackPatty(plate);
        if (std::find(order.begin() + i + 1, order.end(), kPatty) != order.end()) startPatty();
    }
    if (!customer || customer->get<CustomerController>()->isLeaving) return clearUp();
    carry(plate, customer->position());
    if (side >= 0 && customer && !customer->get<CustomerController>()->isLeaving) handOverSide(side, customer);
}

}  // namespace sh::test
