/*
 * Creates one customer's order, walks it to its seat, runs its patience down and takes it out of
 * the diner. awake resets the state, finds the shared objects and calls Init, which settles the
 * order before building its pictures; then the walk routine starts. Arrival raises
 * patienceBarSliderFlag, which update turns into the countdown routine, and an empty countdown
 * starts leave. The hand-over code starts the same leave after a payment or a wrong item, so
 * isLeaving lets only the first start go through.
 */
#include "customers/customer_controller.h"

#include <algorithm>
#include <cmath>

#include "customers/product_manager.h"
#include "front_end/settings_keys.h"
#include "kitchen/product_mover.h"
#include "platform/audio/audio.h"
#include "platform/core/text_line.h"
#include "platform/engine/engine.h"
#include "platform/render/render.h"
#include "platform/settings/settings_store.h"
#include "session/main_game_controller.h"
#include "side_orders/side_request_mover.h"

namespace sh {

namespace {

void show(const ObjRef& r, bool on) {
    if (GameObject* o = r.get()) o->setActive(on);
}

}  // namespace

void CustomerController::fields(FieldVisitor& f) {
    f("customerPatience", customerPatience);
    f("customerNeeds", customerNeeds);
    f("positionDummy", positionDummy);
    f("showProductIngredientHelpers", showProductIngredientHelpers);
    f("orderIsOkSfx", orderIsOkSfx);
    f("orderIsNotOkSfx", orderIsNotOkSfx);
    f("receivedSomethingGoodSfx", receivedSomethingGoodSfx);
    f("customerMoods", customerMoods);
    f("moodIndex", moodIndex);
    f("mySeat", mySeat);
    f("destination", destination);
    f("gameController", gameController);
    f("deliveryPlate", deliveryPlate);
    f("isCloseEnoughToDelivery", isCloseEnoughToDelivery);
    f("isCloseEnoughToCandy", isCloseEnoughToCandy);
    f("isCloseEnoughToSideRequest", isCloseEnoughToSideRequest);
    f("availableProducts", availableProducts);
    f("availableIngredients", availableIngredients);
    f("helperIngredientDummies", helperIngredientDummies);
    f("availableSideReqs", availableSideReqs);
    f("customerName", customerName);
    f("productIngredients", productIngredients);
    f("productIngredientsIDs", productIngredientsIDs);
    f("currentCustomerPatience", currentCustomerPatience);
    f("isOnSeat", isOnSeat);
    f("customerSideReq", customerSideReq);
    f("sideRequestIsFulfilled", sideRequestIsFulfilled);
    f("mainOrderIsFulfilled", mainOrderIsFulfilled);
    f("patienceBarFG", patienceBarFG);
    f("patienceBarBG", patienceBarBG);
    f("patienceBarSliderFlag", patienceBarSliderFlag);
    f("creationTime", creationTime);
    f("isLeaving", isLeaving);
    f("requestBubble", requestBubble);
    f("money3dText", money3dText);
    f("startingPosition", startingPosition);
    f("productImage", productImage);
    f("helperIngredients", helperIngredients);
    f("sideReq", sideReq);
    f("speed", speed);
    f("timeVariance", timeVariance);
    f("distanceToDelivery", distanceToDelivery);
    f("frameDistanceToDelivery", frameDistanceToDelivery);
    f("distanceToCandy", distanceToCandy);
    f("distanceToSideRequest", distanceToSideRequest);
    f("frameDistanceToSideRequest", frameDistanceToSideRequest);
    f("deliveryCandy", deliveryCandy);
    f("deliverySideRequest", deliverySideRequest);
}

// Checks what later code relies on without testing: the picture builders follow positionDummy,
// requestBubble and the icon places directly, and ingredient ids become array indexes. Nothing
// here returns early, so one pass can report several problems.
void CustomerController::validate(Validation& v) {
    if (customerMoods.size() != 4) v.fail("customerMoods", "needs 4 looks: content, impatient, served, wrong order");
    if (!get<Renderer>())
        v.failObject("a customer needs a Renderer of its own: it shows the mood and greys when an item is in reach");
    if (!requestBubble) v.fail("requestBubble", "needs the request bubble child");
    if (!positionDummy) v.fail("positionDummy", "needs the product picture marker");
    if (!patienceBarFG) v.fail("patienceBarFG", "needs the patience bar");
    if (!patienceBarBG) v.fail("patienceBarBG", "needs the patience bar's background");
    if (!money3dText) v.fail("money3dText", "needs the floating money text template");
    for (size_t i = 0; i < helperIngredientDummies.size(); ++i)
        if (!helperIngredientDummies[i])
            v.fail("helperIngredientDummies", "entry " + std::to_string(i) + " names no object");
    if (availableSideReqs.empty()) v.fail("availableSideReqs", "needs at least one side-order template");
    if (availableProducts.empty()) v.fail("availableProducts", "needs at least one product template");
    if (customerNeeds < 0 || customerNeeds >= static_cast<int>(availableProducts.size()))
        v.fail("customerNeeds", std::to_string(customerNeeds) + " is not an index of availableProducts (0 to " +
                                    std::to_string(static_cast<int>(availableProducts.size()) - 1) + ")");
    const int ingredientCount = static_cast<int>(availableIngredients.size());
    for (const TemplateRef& product : availableProducts) {
        ProductManager record;
        if (!product || !ProductManager::readTemplate(engine(), *product.ptr, record)) {
            v.fail("availableProducts",
                   "template \"" + (product ? product->name : std::string("?")) + "\" has no ProductManager");
            continue;
        }
        // Icon i is placed at helperIngredientDummies[i], so a product of 6 ingredients needs 6
        // places; with 5, the last icon would read past the end.
        if (record.totalIngredients > static_cast<int>(helperIngredientDummies.size()))
            v.fail("helperIngredientDummies", "product \"" + product->name + "\" has " +
                                                  std::to_string(record.totalIngredients) + " ingredients but only " +
                                                  std::to_string(helperIngredientDummies.size()) + " icon places");
        for (int i = 0; i < record.totalIngredients && i < static_cast<int>(record.ingredientsIDs.size()); ++i) {
            const int id = record.ingredientsIDs[i];
            // Ids count from 1 because buildIngredientIcons reads entry id - 1: with 12
            // ingredients, ids 1 to 12 use entries 0 to 11, and id 0 would read before the start.
            if (id < 1 || id > ingredientCount)
                v.fail("availableIngredients", "product \"" + product->name + "\" uses ingredient id " +
                                                   std::to_string(id) + ", outside 1 to " +
                                                   std::to_string(ingredientCount));
        }
    }
}

// Order matters: gameController must be found before Init, because Init asks session() about the
// guide, and startingPosition must be taken before the walk, which sets the height from it.
void CustomerController::awake() {
    show(requestBubble, false);
    show(patienceBarFG, false);
    show(patienceBarBG, false);
    customerSideReq = -1;
    isCloseEnoughToDelivery = isCloseEnoughToCandy = isCloseEnoughToSideRequest = false;
    sideRequestIsFulfilled = mainOrderIsFulfilled = isOnSeat = isLeaving = false;
    moodIndex = 0;
    currentCustomerPatience = customerPatience;
    creationTime = engine().time().time();
    creationMicros_ = engine().time().gameMicros();
    startingPosition = gameObject().position();
    gameController = engine().findWithTag("GameController");
    deliveryPlate = engine().findWithTag("serverPlate");
    Init();
    startRoutine(goToSeat());
}

// Reserving raises capacity without changing sizes, so Init can fill the lists without growing
// them as long as the order fits the icon places. inCopy may give null, and the bubble is then
// left alone.
void CustomerController::makeRoom(GameObject& self, const std::function<GameObject*(const ObjRef&)>& inCopy) {
    // What Init and the drop highlight give a customer: an order as tall as there is room to
    // show, its icons, the bubble's pictures (the order, the side, the icons), the tint.
    const size_t icons = helperIngredientDummies.size();
    productIngredientsIDs.reserve(icons);
    helperIngredients.reserve(icons);
    if (GameObject* bubble = inCopy(requestBubble)) bubble->reserveChildren(2 + icons);
    if (Renderer* r = self.get<Renderer>()) {
        size_t nameRoom = r->sharedMaterial ? r->sharedMaterial.ptr->name.size() : 0;
        for (const MaterialRef& mood : customerMoods)
            if (mood) nameRoom = std::max(nameRoom, mood.ptr->name.size());
        r->makeMaterialRoom(nameRoom);
    }
}

// The order is decided first, then pictured. The product picture must exist before the side
// picture, which moves it, and before the ingredient list, which is read from the picture's own
// ProductManager; the icons come last because they are built from that list.
void CustomerController::Init() {
    customerName = "Customer_" + std::to_string(engine().random().range(100, 10000));
    gameObject().setName(customerName);
    if (customerNeeds == 0) chooseProduct();
    chooseSideRequest(engine().random().value());
    // Runs after both draws so that it can replace their results, and before logOrder and the
    // pictures so that they show the replacement.
    if (const MainGameController* s = session(); s && s->createsGuidedCustomer()) takeGuidedOrder();
    logOrder();
    buildProductPicture();
    if (customerSideReq != -1) buildSidePicture();
    ProductManager* product = productImage ? productImage->get<ProductManager>() : nullptr;
    productIngredients = product ? product->totalIngredients : 0;
    productIngredientsIDs.clear();
    // Room for the tallest order there is room to show: a recycled customer keeps it.
    productIngredientsIDs.reserve(std::max(helperIngredientDummies.size(), static_cast<size_t>(productIngredients)));
    // Copies the first totalIngredients ids, so ingredientsIDs must be at least that long.
    // receiveOrder later compares the plate with this copy.
    if (product)
        productIngredientsIDs.assign(product->ingredientsIDs.begin(),
                                     product->ingredientsIDs.begin() + productIngredients);
    buildIngredientIcons();
}

// In career mode the draw picks a position in the level's list, and the number stored there counts
// from 1: a stored 3 gives customerNeeds 2. Other modes, and a stored number outside the menu,
// draw from the whole menu.
void CustomerController::chooseProduct() {
    SettingsStore& store = engine().settings();
    const int menuSize = static_cast<int>(availableProducts.size());
    if (store.getString(keys::kGameMode) == keys::kModeCareer) {
        const int offered = store.getInt(keys::kAvailableProducts);
        const int position = engine().random().range(0, offered);
        const std::string key = keys::careerProduct(position);
        const int number = store.getInt(key);
        if (number >= 1 && number <= menuSize) {
            customerNeeds = number - 1;
            return;
        }
        // A broken level must not make a customer read outside its menu.
        engine().log().error(customerName + ": stored \"" + key + "\" is " + std::to_string(number) +
                             ", not a product number from 1 to " + std::to_string(menuSize) +
                             "; ordering from the whole menu");
    }
    customerNeeds = engine().random().range(0, menuSize);
}

// The first-order guide's customer: the session's product with the fewest ingredients (the
// first of them on a tie), with no side order. Its draws were made as for any customer, so
// the game's random sequence is the same with the guide and without it.
void CustomerController::takeGuidedOrder() {
    customerSideReq = -1;
    SettingsStore& store = engine().settings();
    const int menuSize = static_cast<int>(availableProducts.size());
    const bool career = store.getString(keys::kGameMode) == keys::kModeCareer;
    const int offered = career ? store.getInt(keys::kAvailableProducts) : menuSize;
    // 0 stands for no product found yet. If no entry can be read, customerNeeds keeps the value it
    // came with.
    int fewest = 0;
    for (int position = 0; position < offered; ++position) {
        const int index = career ? store.getInt(keys::careerProduct(position)) - 1 : position;
        ProductManager record;
        if (index < 0 || index >= menuSize ||
            !ProductManager::readTemplate(engine(), *availableProducts[index].ptr, record))
            continue;  // a broken level entry: chooseProduct has said so
        // The strict comparison keeps the earlier product: with 4, 3 and 3 ingredients the second
        // is taken and the third is not.
        if (fewest == 0 || record.totalIngredients < fewest) {
            fewest = record.totalIngredients;
            customerNeeds = index;
        }
    }
}

// An r of exactly 0.3 still means no side order (-1), and 0.31 means one. The index takes a second
// random value, drawn only in that case.
void CustomerController::chooseSideRequest(float r) {
    customerSideReq = r > 0.3f ? engine().random().range(0, static_cast<int>(availableSideReqs.size())) : -1;
}

void CustomerController::logOrder() {
    TextLine<> order;
    order << customerName << " would like a " << ProductManager::productName(*availableProducts[customerNeeds].ptr)
          << " and can wait for " << customerPatience << " seconds";
    engine().log().info(order);
    if (customerSideReq != -1) {
        TextLine<> side;
        side << customerName << " also likes a "
             << ProductManager::productName(*availableSideReqs[customerSideReq].ptr);
        engine().log().info(side);
    }
}

// The picture is a real copy of the product template, not just an image: Init reads the
// ingredients from it and settle the price.
void CustomerController::buildProductPicture() {
    GameObject* picture =
        engine().instantiate(availableProducts[customerNeeds], positionDummy->position(), Vec3(90.0f, 180.0f, 0.0f));
    productImage = picture;
    picture->setName("customerNeeds");
    picture->setLocalScale(Vec3(0.18f, 0.1f, 0.13f));
    picture->setParent(requestBubble.get(), true);
}

// Needs productImage to exist. The side goes 0.65 below the marker and the product moves up 0.4,
// which leaves 1.05 between them in height.
void CustomerController::buildSidePicture() {
    GameObject* side =
        engine().instantiate(availableSideReqs[customerSideReq], positionDummy->position() + Vec3(0.0f, -0.65f, 0.0f),
                             Vec3(0.0f, 180.0f, 0.0f));
    sideReq = side;
    Vec3 raised = productImage->position();
    raised.y += 0.4f;
    productImage->setPosition(raised);
    side->setLocalScale(Vec3(0.7f, 0.7f, 0.001f));
    side->setParent(requestBubble.get(), true);
    if (SideRequestMover* mover = side->get<SideRequestMover>()) {
        if (mover->beforeAfterMat.size() > 1) mover->setMaterial(mover->beforeAfterMat[1]);
        mover->setEnabled(false);
    }
}

void CustomerController::buildIngredientIcons() {
    helperIngredients.reserve(std::max(helperIngredientDummies.size(), static_cast<size_t>(productIngredients)));
    helperIngredients.assign(productIngredients, ObjRef());
    for (int i = 0; i < productIngredients; ++i) {
        const int id = productIngredientsIDs[i];
        GameObject* icon = engine().instantiate(availableIngredients[id - 1], helperIngredientDummies[i]->position(),
                                                Vec3(90.0f, 180.0f, 0.0f));
        helperIngredients[i] = icon;
        icon->setTag("ingIcon");
        TextLine<32> name;
        name << "helperIngredient #" << i;
        icon->setName(name);
        if (ProductMover* mover = icon->get<ProductMover>()) {
            // The order shows each ingredient as the customer wants it: a patty cooked, not raw.
            if (Renderer* r = icon->get<Renderer>(); r && mover->beforeAfterMat.size() > 1)
                r->setSharedMaterial(mover->beforeAfterMat[1]);
            mover->setEnabled(false);
        }
        icon->setParent(requestBubble.get(), true);
        // Only the drawing is turned off: the icon still exists, keeps its tag and stays in
        // helperIngredients.
        if (!showProductIngredientHelpers)
            if (Renderer* r = icon->get<Renderer>()) r->setEnabled(false);
    }
}

// Moves towards larger x by speed until destination.x, so a customer that starts beyond it sits
// down on the first step. The last step may overshoot slightly, and the position is not corrected.
Routine CustomerController::goToSeat() {
    // A random shift of the sine, so customers walking at the same time need not bob in step.
    timeVariance = engine().random().value();
    for (;;) {
        if (isOnSeat) co_return;
        const Time& time = engine().time();
        Vec3 p = gameObject().position();
        p.x += time.deltaTime() * speed;
        // The sine swings the height between 0.375 and 0.125 below startingPosition.y.
        p.y = startingPosition.y - 0.25f + 0.125f * std::sin(10.0f * (time.time() + timeVariance));
        gameObject().setPosition(p);
        if (p.x >= destination.x) {
            // Patience starts to run only now, not during the walk: update sees this flag and
            // starts the countdown.
            patienceBarSliderFlag = true;
            isOnSeat = true;
            show(requestBubble, true);
            show(patienceBarFG, true);
            show(patienceBarBG, true);
            co_return;
        }
        co_await nextFrame();
    }
}

void CustomerController::update() {
    if (patienceBarSliderFlag) startRoutine(patienceBar());
    updateCustomerMood();
}

// The countdown does not look at isLeaving, so it can still run out while a served customer walks
// away; the leave it starts then returns at once.
Routine CustomerController::patienceBar() {
    // Cleared first, because update starts a countdown on every frame that finds the flag set.
    patienceBarSliderFlag = false;
    for (;;) {
        if (heldByGuide()) {
            co_await nextFrame();  // the guided customer waits as long as the guide shows
            continue;
        }
        if (currentCustomerPatience > 0) {
            // Frame time x the target frame rate x 0.02: one unit per second of game time at 50 fps.
            const float frames = engine().time().deltaTime() * static_cast<float>(engine().time().targetFrameRate());
            currentCustomerPatience -= frames * 0.02f;
            if (GameObject* bar = patienceBarFG.get()) {
                Vec3 s = bar->localScale();
                // Over the whole patience the width loses exactly 1. With patience 30 and a target
                // rate of 50, a frame of 0.02 s gives frames = 1, so patience drops by 0.02 and
                // the width by 0.02 / 30; after 1500 such frames patience is used up.
                s.x -= (0.02f / customerPatience) * frames;
                bar->setLocalScale(s);
                Vec3 p = bar->position();
                p.y -= (0.021f / customerPatience) * frames;
                bar->setPosition(p);
            }
            co_await nextFrame();
        } else {
            // The last step can carry patience, and the width with it, slightly below zero, so the
            // bar is hidden before leaving starts.
            if (GameObject* bar = patienceBarFG.get())
                if (Renderer* r = bar->get<Renderer>()) r->setEnabled(false);
            startRoutine(leave());
            co_return;
        }
    }
}

// With patience 30 the look changes at 15 left, and a candy refill changes it back on the next
// update. Once isLeaving is set, moodIndex keeps its value, so the 2 or 3 set by settle or
// OrderIsIncorrect stays visible on the way out.
void CustomerController::updateCustomerMood() {
    if (!isLeaving) moodIndex = currentCustomerPatience <= 0.5f * customerPatience ? 1 : 0;
    if (Renderer* r = get<Renderer>())
        if (moodIndex >= 0 && moodIndex < static_cast<int>(customerMoods.size()))
            r->setSharedMaterial(customerMoods[moodIndex]);
}

// Width 1 is a full bar, the same amount that the countdown takes off over a whole
// customerPatience.
void CustomerController::fillCustomerPatience() {
    currentCustomerPatience = customerPatience;
    if (GameObject* bar = patienceBarFG.get()) {
        const Vec3 s = bar->localScale();
        bar->setLocalScale(Vec3(1.0f, s.y, s.z));
        const Vec3 p = bar->localPosition();
        bar->setLocalPosition(Vec3(0.0f, p.y, p.z));
    }
}

// Started by an empty countdown, a wrong item or a payment. Setting isLeaving also makes
// acceptsItems false and keeps lateUpdate from settling again.
Routine CustomerController::leave() {
    if (isLeaving) co_return;
    isLeaving = true;
    // A leaving customer takes no plate, so an order is never paid twice.
    isCloseEnoughToDelivery = false;
    startRoutine(animate(patienceBarBG, 0.7f, 0.8f));
    // The bar's background closes first, the bubble 0.3 s later, and the walk begins at 0.7 s.
    // Each animation takes about 0.6 s, so the bubble goes on shrinking until about 0.9 s, while
    // the customer is already moving.
    co_await Component::seconds(0.3f);
    startRoutine(animate(requestBubble, 0.75f, 0.95f));
    co_await Component::seconds(0.4f);
    for (;;) {
        Vec3 p = gameObject().position();
        if (p.x >= 10.0f) co_return;
        const Time& time = engine().time();
        p.x += time.deltaTime() * speed;
        p.y = startingPosition.y - 0.25f + 0.125f * std::sin(10.0f * time.time());
        gameObject().setPosition(p);
        if (p.x >= 10.0f) {
            // The seat is given back only once the customer is out at x = 10, and before destroy,
            // because freeSeat still uses this object's fields.
            freeSeat();
            engine().destroy(&gameObject());
            co_return;
        }
        co_await nextFrame();
    }
}

// Null when the controller object is absent or carries no MainGameController, so callers test the
// result.
MainGameController* CustomerController::session() const {
    GameObject* controllerObject = gameController.get();
    return controllerObject ? controllerObject->get<MainGameController>() : nullptr;
}

bool CustomerController::heldByGuide() const {
    const MainGameController* s = session();
    return s && s->isGuidedCustomer(gameObject());
}

void CustomerController::freeSeat() {
    MainGameController* s = session();
    if (!s) return;
    if (mySeat >= 0 && mySeat < static_cast<int>(s->availableSeatForCustomers.size()))
        s->availableSeatForCustomers[mySeat] = true;
}

// Works on the x scale only, in two stages: t grows by 10 a second, so widening from _in to _out
// takes about 0.1 s; r grows by 2 a second, so narrowing to 0.01 takes about 0.5 s, and the object
// is then deactivated. The reference is looked up again after every wait because the object may be
// gone by then.
Routine CustomerController::animate(ObjRef _go, float _in, float _out) {
    float t = 0;
    do {
        t += 10.0f * engine().time().deltaTime();
        if (GameObject* o = _go.get()) {
            Vec3 s = o->localScale();
            s.x = smoothstep(_in, _out, t);
            o->setLocalScale(s);
        }
        co_await nextFrame();
    } while (t <= 1.0f);
    float r = 0;
    GameObject* o = _go.get();
    // If the object is gone, or is narrower than _out, the closing stage is dropped.
    if (!o || o->localScale().x < _out) co_return;
    while (r <= 1.0f) {
        r += 2.0f * engine().time().deltaTime();
        if (GameObject* g = _go.get()) {
            Vec3 s = g->localScale();
            s.x = smoothstep(_out, 0.01f, r);
            g->setLocalScale(s);
            if (s.x <= 0.01f) g->setActive(false);
        }
        co_await nextFrame();
    }
}

void CustomerController::playSfx(ClipRef _sfx) { playIfIdle(get<AudioSource>(), _sfx); }

SH_REGISTER_COMPONENT(CustomerController);
// The order's icons are tagged in play: their list exists from the start.
SH_REGISTER_STARTUP(CustomerControllerTags, [](Engine& e) { e.world().reserveTag("ingIcon"); });

}  // namespace sh
