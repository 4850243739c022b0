/*
 * Walks a new player through the first order with a pointing hand and a caption. No progress
 * through the steps is stored: update reads the plate, the hand, the grill and the coffee maker
 * afresh and derives the one step that fits, so a mistake simply leads to a different hint. start
 * must have filled the station tables before nextStep looks anything up in them. A payment, a tap
 * on Skip or a customer marked as served leads to finish, which records the guide as done,
 * releases the session held in start and switches the object off.
 */
#include "session/first_order_guide.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "customers/customer_controller.h"
#include "front_end/settings_keys.h"
#include "kitchen/grill_controller.h"
#include "kitchen/ingredients_controller.h"
#include "kitchen/plate_controller.h"
#include "kitchen/tap_hand.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/settings/settings_store.h"
#include "session/main_game_controller.h"
#include "session/pause_manager.h"
#include "side_orders/coffee_maker_controller.h"
#include "side_orders/side_requests_controller.h"

namespace sh {

namespace {
constexpr float kBobSpeed = 6.0f;  // radians per second of game time

// The lists are indexed by a 1-based id; they grow to hold the largest id seen.
template <typename T>
void putAt(std::vector<T>& list, int id, const T& value) {
    // Ids below 1 are ignored. Storing id 3 in an empty list grows it to three entries, leaves the
    // first two default and writes index 2; a repeated id overwrites the earlier value.
    if (id < 1) return;
    if (static_cast<int>(list.size()) < id) list.resize(static_cast<size_t>(id));
    list[static_cast<size_t>(id - 1)] = value;
}

template <typename T>
T at(const std::vector<T>& list, int id) {
    // An id outside the list gives a default value (an empty reference, or false), so callers need
    // no range check.
    return id >= 1 && id <= static_cast<int>(list.size()) ? list[static_cast<size_t>(id - 1)] : T{};
}

bool isPrefix(const std::vector<int>& part, const std::vector<int>& whole) {
    // The size test comes first because std::equal reads as many elements of whole as part has. An
    // empty plate is a prefix of any order.
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// With "Tap to move" on, the steps that say how to move an item say it by taps.
constexpr std::pair<std::string_view, std::string_view> kTapForms[] = {
    {"guide.dropOnCustomer", "guide.tap.dropOnCustomer"},
    {"guide.dropInBin", "guide.tap.dropInBin"},
    {"guide.dragPlate", "guide.tap.dragPlate"},
    {"guide.notThisOrder", "guide.tap.notThisOrder"},
    {"guide.dropOnPlate", "guide.tap.dropOnPlate"},
    {"guide.dragOntoPlate", "guide.tap.dragOntoPlate"},
    {"guide.putOnGrill", "guide.tap.putOnGrill"},
    {"guide.burnt", "guide.tap.burnt"},
    {"guide.cooked", "guide.tap.cooked"},
    {"guide.dragOntoGrill", "guide.tap.dragOntoGrill"},
    {"guide.giveSide", "guide.tap.giveSide"},
    {"guide.dragSide", "guide.tap.dragSide"},
    {"guide.putInMaker", "guide.tap.putInMaker"},
    {"guide.readySide", "guide.tap.readySide"},
    {"guide.dragToMaker", "guide.tap.dragToMaker"},
};

std::string_view tapFormOf(std::string_view id) {
    for (const auto& [drag, tap] : kTapForms)
        if (drag == id) return tap;
    return id;
}
}  // namespace

void FirstOrderGuide::fields(FieldVisitor& f) {
    f("hand", hand);
    f("caption", caption);
    f("skipButton", skipButton);
    f("ingredientNames", ingredientNames);
    f("sideNames", sideNames);
    f("handOffset", handOffset);
    f("captionY", captionY);
    f("captionHalfRange", captionHalfRange);
    f("bobHeight", bobHeight);
    f("pointedAt", pointedAt);
    f("step", step);
    f("isDone", isDone);
}

void FirstOrderGuide::validate(Validation& v) {
    if (!hand)
        v.fail("hand", "names no pointing hand");
    else if (hand->get<Collider>())
        v.fail("hand", "the hand must have no collider: picks pass through the guide");
    if (!caption)
        v.fail("caption", "names no text label");
    else if (caption->get<Collider>())
        v.fail("caption", "the text must have no collider");
    if (!skipButton)
        v.fail("skipButton", "names no Skip control");
    else if (!skipButton->get<Collider>())
        v.fail("skipButton", "the Skip control needs a collider to be tapped");
}

void FirstOrderGuide::awake() {
    SettingsStore& s = engine().settings();
    const int done = s.getInt(keys::kGuideDone, keys::kGuideDoneDefault);
    if (done == 1) {
        isDone = true;
        gameObject().setActive(false);
    }
}

void FirstOrderGuide::start() {
    // The stations never change during a session: found once.
    for (GameObject* o : engine().findAllWithTag("ingredient"))
        if (auto* d = o->get<IngredientsController>()) {
            putAt(dispensers_, d->factoryID, o->ref());
            putAt(needsGrill_, d->factoryID, d->needsProcess);
        }
    for (GameObject* o : engine().findAllWithTag("sideRequest"))
        if (auto* d = o->get<SideRequestsController>()) {
            putAt(sideDispensers_, d->sideReqID, o->ref());
            putAt(sideNeedsMachine_, d->sideReqID, d->needsProcess);
        }
    grill_ = engine().findWithTag("grill");
    plate_ = engine().findWithTag("serverPlate");
    trash_ = engine().findWithTag("trashbin");
    coffeeMaker_ = engine().findWithTag("coffeeMaker");
    // The total is static and may already hold earlier earnings, so the guide measures from here
    // rather than from zero.
    moneySeen_ = MainGameController::totalMoneyMade;
    // While the guide shows, its customer is the only one and waits for the player.
    session_ = engine().findWithTag("GameController");
    if (MainGameController* s = session()) s->holdForGuide(true);
}

MainGameController* FirstOrderGuide::session() const {
    GameObject* o = session_.get();
    return o ? o->get<MainGameController>() : nullptr;
}

void FirstOrderGuide::update() {
    if (isDone) return;
    // Only a payment raises the money: the first served order ends the guide.
    if (MainGameController::totalMoneyMade > moneySeen_) {
        finish();
        return;
    }
    // Following the total down matters too: if it falls from 100 to 90, a payment of 5 makes 95,
    // which still exceeds the 90 remembered here and ends the guide.
    moneySeen_ = MainGameController::totalMoneyMade;
    if (skipTapped()) {
        finish();
        return;
    }
    const bool hidden = PauseManager::isPaused || MainGameController::gameIsFinished;
    setShown(!hidden);
    if (hidden) return;
    CustomerController* c = guidedCustomer();
    if (c && c->moodIndex == 2) {  // served and paid (a payment of $0 raises no money)
        finish();
        return;
    }
    if (c)
        show(nextStep(*c));
    else if (customerLeft_)
        show({nullptr, "guide.wrongOrder"});
    else
        show({nullptr, "guide.waiting"});
}

CustomerController* FirstOrderGuide::guidedCustomer() {
    if (GameObject* o = customer_.get())
        if (auto* c = o->get<CustomerController>()) {
            // A leaving customer with mood 2 is still returned, so that update sees the order was
            // served and finishes; any other leaving customer falls through to the search below.
            if (!c->isLeaving || c->moodIndex == 2) return c;
            customerLeft_ = true;  // handed a wrong order: the next one is guided, and told why
        }
    // customerLeft_ is not cleared here, so the wrong-order caption stays up until the next
    // customer is seated.
    customer_.reset();
    // Looked up only while no seated customer is guided: the first seated one, in creation order.
    CustomerController* first = nullptr;
    engine().world().forEachWithTag("customer", [&](GameObject& o) {
        if (auto* c = o.get<CustomerController>(); !first && c && c->isOnSeat && !c->isLeaving) first = c;
    });
    if (first) {
        customer_ = first->gameObject().ref();
        customerLeft_ = false;
    }
    return first;
}

FirstOrderGuide::Target FirstOrderGuide::nextStep(CustomerController& c) const {
    if (!c.mainOrderIsFulfilled) return mainOrderStep(c);
    return sideOrderStep(c);
}

FirstOrderGuide::Target FirstOrderGuide::mainOrderStep(CustomerController& c) const {
    const std::vector<int>& onPlate = MainGameController::deliveryQueueItemsContent;
    const std::vector<int>& order = c.productIngredientsIDs;
    GameObject* customer = &c.gameObject();
    const PlateController* plate = plate_ ? plate_->get<PlateController>() : nullptr;
    // The plate is carried while it is away from home.
    const bool plateCarried = plate && distance(plate_->position(), plate->initialPosition) > 0.01f;
    if (plateCarried)
        return onPlate == order ? Target{customer, "guide.dropOnCustomer"} : Target{trash_.get(), "guide.dropInBin"};
    // This test has to precede the lookup of the next item: a complete plate is also a prefix, and
    // order[onPlate.size()] would then read past the end.
    if (onPlate == order) return {plate_.get(), "guide.dragPlate"};
    if (!isPrefix(onPlate, order)) return {plate_.get(), "guide.notThisOrder"};
    // With order 1, 4, 2 and 1, 4 on the plate, next is order[2] = 2. A plate of 1, 2 has already
    // been turned away above as no prefix.
    const int next = order[onPlate.size()];
    const bool held = IngredientsController::itemIsInHand;
    if (!at(needsGrill_, next))
        return held ? Target{plate_.get(), "guide.dropOnPlate"}
                    : Target{at(dispensers_, next).get(), "guide.dragOntoPlate", ingredientName(next)};
    const GrillController* grill = grill_ ? grill_->get<GrillController>() : nullptr;
    if (held) {
        // Carrying a raw one to the free grill, or the cooked one back to the plate.
        if (!grill || grill->isEmpty) return {grill_.get(), "guide.putOnGrill", ingredientName(next)};
        return {plate_.get(), "guide.dropOnPlate"};
    }
    // The first flag set wins: burnt outranks cooked, and cooked outranks cooking. With none set,
    // the hand points at the dispenser of the next item.
    if (grill && grill->isOverburned) return {grill_.get(), "guide.burnt"};
    if (grill && grill->isWarm) return {grill_.get(), "guide.cooked"};
    if (grill && grill->isOn) return {grill_.get(), "guide.cooking", ingredientName(next)};
    return {at(dispensers_, next).get(), "guide.dragOntoGrill", ingredientName(next)};
}

FirstOrderGuide::Target FirstOrderGuide::sideOrderStep(CustomerController& c) const {
    // customerSideReq counts from 0 while the lists and names count from 1: request 0 becomes side
    // 1, and -1 becomes 0, which is handled below as no side order.
    const int side = c.customerSideReq + 1;
    const std::string_view name = sideName(side);
    GameObject* customer = &c.gameObject();
    if (c.sideRequestIsFulfilled || side < 1) return {customer, "guide.almost"};
    // Checked before the two kinds of side are told apart, because a deliverable one goes to the
    // customer either way.
    if (SideRequestsController::canDeliverSideRequest) return {customer, "guide.giveSide", name};
    if (!at(sideNeedsMachine_, side)) {
        if (IngredientsController::itemIsInHand) return {customer, "guide.giveSide", name};
        return {at(sideDispensers_, side).get(), "guide.dragSide", name};
    }
    const CoffeeMakerController* maker = coffeeMaker_ ? coffeeMaker_->get<CoffeeMakerController>() : nullptr;
    if (IngredientsController::itemIsInHand) return {coffeeMaker_.get(), "guide.putInMaker"};
    // isOn is tested before isEmpty so that a maker both running and filled reads as brewing, not
    // as ready.
    if (maker && maker->isOn) return {coffeeMaker_.get(), "guide.brewing", name};
    if (maker && !maker->isEmpty) return {coffeeMaker_.get(), "guide.readySide", name};
    return {at(sideDispensers_, side).get(), "guide.dragToMaker", name};
}

bool FirstOrderGuide::skipTapped() const {
    const Input& in = engine().input();
    // A finger that lifts over Skip at the end of a drag does not count: only a tap that starts
    // there. An item riding on the tap hand stays there while Skip does its part.
    if (!in.mouseWentDown() || (IngredientsController::itemIsInHand && !TapHand::carrying())) return false;
    RaycastHit hit;
    // The hit.object test keeps a hit without an object from matching an empty skipButton, since
    // both would be null.
    return engine().physics().pick(in.mousePosition(), hit) && hit.object && hit.object == skipButton.get();
}

void FirstOrderGuide::show(const Target& t) {
    if (t.object)
        pointedAt = t.object->name();
    else
        pointedAt.clear();
    // The filled text lands in step, which the label below shows. The tap wording is chosen on
    // each call, so a switch of TapHand::on() shows at once.
    TextTable::fill(step, engine().texts().text(TapHand::on() ? tapFormOf(t.text) : t.text), {t.name});
    GameObject* h = hand.get();
    if (h) {
        // Without a target the hand is hidden while the caption stays.
        if (h->activeSelf() != (t.object != nullptr)) h->setActive(t.object != nullptr);
        if (t.object) {
            // The sine is shifted to 0..2 and halved, so the hand rises from its offset and does
            // not dip below it: with bobHeight 0.4 it moves between 0 and 0.4, one cycle taking
            // about 1.05 seconds (2 pi / 6).
            const float bob = bobHeight * 0.5f * (1.0f + std::sin(kBobSpeed * engine().time().time()));
            const Vec3 at = t.object->position() + handOffset + Vec3(0, bob, 0);
            h->setPosition(Vec3(at.x, at.y, h->position().z));
        }
    }
    if (TextMesh* label = caption.component()) {
        label->setText(step);
        GameObject& o = label->gameObject();
        // With captionHalfRange 3, a target at x = 5 puts the caption at 3. The range must not be
        // negative, as std::clamp needs its lower bound at or below its upper one.
        const float x = t.object ? std::clamp(t.object->position().x, -captionHalfRange, captionHalfRange) : 0.0f;
        o.setPosition(Vec3(x, captionY, o.position().z));
    }
}

// Does nothing unless visibility changes. Coming back from a pause it turns the hand on even when
// there is no target; the show call later in the same update corrects that.
void FirstOrderGuide::setShown(bool on) {
    if (shown_ == on) return;
    shown_ = on;
    if (GameObject* h = hand.get()) h->setActive(on);
    if (TextMesh* label = caption.component()) label->gameObject().setActive(on);
    if (GameObject* s = skipButton.get()) s->setActive(on);
}

// The stored 1 lets awake switch the guide off next time. The hold taken in start is released
// here; without that the session would stay held after the guide is gone.
void FirstOrderGuide::finish() {
    isDone = true;
    pointedAt.clear();
    step.clear();
    engine().settings().setInt(keys::kGuideDone, 1);
    if (MainGameController* s = session()) s->holdForGuide(false);
    gameObject().setActive(false);
}

// The names in the language in use; the scene's own where the tables have none. Views of
// the tables, of the names this component holds, or of a literal: valid while it lives.
namespace {
constexpr std::string_view kIngredientIds[] = {"guide.ingredient.1", "guide.ingredient.2", "guide.ingredient.3",
                                               "guide.ingredient.4", "guide.ingredient.5", "guide.ingredient.6",
                                               "guide.ingredient.7", "guide.ingredient.8"};
constexpr std::string_view kSideIds[] = {"guide.side.1", "guide.side.2", "guide.side.3"};

template <size_t N>
std::string_view nameFor(const TextTable& texts, const std::string_view (&ids)[N],
                         const std::vector<std::string>& names, int id, std::string_view none) {
    // The scene's list sets the valid range: with 5 names, id 6 gives the fallback even though a
    // table id exists for it. With 9 ingredient names, id 9 is past the eight table ids and takes
    // the scene's name.
    if (id < 1 || id > static_cast<int>(names.size())) return none;
    if (id <= static_cast<int>(N))
        if (const std::string* s = texts.find(ids[id - 1])) return *s;
    return names[static_cast<size_t>(id - 1)];
}
}  // namespace

std::string_view FirstOrderGuide::ingredientName(int id) const {
    return nameFor(engine().texts(), kIngredientIds, ingredientNames, id, "ingredient");
}

std::string_view FirstOrderGuide::sideName(int id) const {
    return nameFor(engine().texts(), kSideIds, sideNames, id, "side order");
}

SH_REGISTER_COMPONENT(FirstOrderGuide);

}  // namespace sh
