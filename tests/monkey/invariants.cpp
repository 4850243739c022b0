/*
 * Checks the running game's state against the rules and describes the first break found as text,
 * with an empty string meaning that all is well. The caller runs check() after each frame; it
 * notes the newest object's serial and then tries the seats, the delivery queue and the hand in
 * turn. Scene loads are watched separately by a hook on the scene manager, which compares the
 * surviving objects with that serial and stores a leak for the next check() to return. A rule
 * whose controller is not in the scene counts as kept.
 */
#include "invariants.h"

#include <algorithm>

#include "customers/customer_controller.h"
#include "kitchen/ingredients_controller.h"
#include "kitchen/plate_controller.h"
#include "kitchen/product_mover.h"
#include "platform/core/scene_manager.h"
#include "platform/input/input.h"
#include "session/main_game_controller.h"
#include "side_orders/candy_controller.h"
#include "side_orders/side_requests_controller.h"

namespace sh::monkey {

namespace {

std::string list(const std::vector<int>& v) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + std::to_string(v[i]);
    return s + "]";
}

// An object survives a load if it or any ancestor is kept alive, so the walk goes up through all
// the parents.
bool keptAlive(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p->keepAlive()) return true;
    return false;
}

template <class T>
T* firstLive(Engine& e) {
    T* found = nullptr;
    e.world().forEach([&](GameObject& o) {
        // The walk cannot stop early. A live object without a T leaves found null and the search
        // goes on; after the first hit the remaining objects are skipped.
        if (!found && !o.destroyed()) found = o.get<T>();
    });
    return found;
}

}  // namespace

Invariants::Invariants(Engine& e) : e_(e) {
    // The hook holds this pointer, so the object must stay alive and in place for as long as the
    // engine may load scenes.
    e_.scenes().addBeforeLoadHook([this](const std::string&) { afterOldSceneGone(); });
}

void Invariants::afterOldSceneGone() {
    ++loads_;
    // Objects made since the last check belong to the scene now loading (a manager
    // the game creates when it has none, say).
    e_.world().forEach([&](GameObject& o) {
        // If the last check saw serials up to 120, object 121 is new and passes, while object 90
        // must be gone unless it is kept alive. The first leak found is the one remembered.
        if (o.serial() <= lastSerial_ && !keptAlive(o) && leaked_.empty())
            leaked_ = "\"" + o.path() + "\" outlived the scene it belonged to";
    });
}

std::string Invariants::check() {
    // This comes before every return, so the serial is up to date even when a rule is broken; a
    // stale one would let old objects pass as new at the next load.
    e_.world().forEach([&](GameObject& o) { lastSerial_ = std::max(lastSerial_, o.serial()); });
    if (!leaked_.empty()) return leaked_;
    std::string broken = seats();
    if (broken.empty()) broken = deliveryQueue();
    if (broken.empty()) broken = hand();
    return broken;
}

std::string Invariants::seats() const {
    MainGameController* session = firstLive<MainGameController>(e_);
    if (!session) return "";
    const std::vector<bool>& free = session->availableSeatForCustomers;
    std::vector<int> takenBy(free.size(), 0);
    std::string broken;
    e_.world().forEach([&](GameObject& o) {
        auto* c = o.destroyed() ? nullptr : o.get<CustomerController>();
        if (!c || !broken.empty()) return;
        // The range is tested first because the next branch uses the seat as an index.
        if (c->mySeat < 0 || c->mySeat >= static_cast<int>(free.size()))
            broken = "customer \"" + o.name() + "\" holds seat " + std::to_string(c->mySeat) + ", not a seat";
        else if (++takenBy[c->mySeat] > 1)
            broken = "two live customers hold seat " + std::to_string(c->mySeat);
    });
    if (!broken.empty()) return broken;
    for (size_t i = 0; i < free.size(); ++i) {
        // Both directions are needed. With free = {false, true} and one customer on seat 0,
        // takenBy is {1, 0} and the rule holds; without that customer, seat 0 is reported as taken
        // by nobody.
        if (!free[i] && takenBy[i] == 0) return "seat " + std::to_string(i) + " is taken but no live customer holds it";
        if (free[i] && takenBy[i] != 0) return "seat " + std::to_string(i) + " is free but a live customer holds it";
    }
    return "";
}

std::string Invariants::deliveryQueue() const {
    PlateController* plate = firstLive<PlateController>(e_);
    if (!plate) return "";
    std::vector<int> stacked;
    // The order of the children stands for the stacking order, so a queue with the right ids in
    // another order is reported too.
    for (const ObjRef& child : plate->gameObject().children())
        if (GameObject* o = child.get(); o && !o->destroyed())
            if (auto* m = o->get<ProductMover>()) stacked.push_back(m->factoryID);
    const std::vector<int>& queue = MainGameController::deliveryQueueItemsContent;
    // Count and list are separate fields and can drift apart, so each is compared with the plate.
    if (MainGameController::deliveryQueueItems != static_cast<int>(stacked.size()) || queue != stacked)
        return "the delivery queue counts " + std::to_string(MainGameController::deliveryQueueItems) + " and lists " +
               list(queue) + " but the plate carries " + list(stacked);
    return "";
}

std::string Invariants::hand() const {
    const Input& in = e_.input();
    if (in.touchCount() != 0 || in.mouseHeld()) return "";
    // Under a full-screen ad the scene stands still and reads no input: what was in hand
    // when the ad came up is let go in the first frame the scene runs again.
    if (e_.suspended()) return "";
    // Outside the kitchen nothing reads or clears the flags.
    if (!firstLive<IngredientsController>(e_)) return "";
    // These flags are static and outlive the scene, which is why the kitchen has to be present
    // before they mean anything.
    if (IngredientsController::itemIsInHand) return "an item is in hand with no finger on the screen";
    if (SideRequestsController::canDeliverSideRequest) return "a side item is carried with no finger on the screen";
    if (CandyController::canDeliverCandy) return "a candy is carried with no finger on the screen";
    return "";
}

}  // namespace sh::monkey
