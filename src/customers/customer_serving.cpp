// CustomerController: what a customer accepts and what it pays.
#include <algorithm>
#include <cmath>

#include "customers/customer_controller.h"
#include "customers/product_manager.h"
#include "effects/text_mesh_controller.h"
#include "front_end/settings_keys.h"
#include "kitchen/plate_controller.h"
#include "kitchen/station_rules.h"
#include "platform/core/text_line.h"
#include "platform/engine/engine.h"
#include "platform/render/render.h"
#include "platform/settings/settings_store.h"
#include "session/main_game_controller.h"
#include "side_orders/candy_controller.h"
#include "side_orders/side_requests_controller.h"

namespace sh {

namespace {

// Strings made once: the lookups run every frame and a long literal would be copied each time.
const std::string kPlateTag = "serverPlate";
const std::string kCandyTag = "deliveryCandy";
const std::string kSideItemTag = "deliverySideRequest";

// Hides the drawing and keeps the object, because settle still reads the price from productImage
// after it has been hidden.
void hideRenderer(const ObjRef& r) {
    if (GameObject* o = r.get())
        if (Renderer* rend = o->get<Renderer>()) rend->setEnabled(false);
}

}  // namespace

// Each check runs only while its kind of item can be delivered; otherwise its isCloseEnough field
// keeps the last value. When both order parts are in, settle runs here, and the isLeaving that
// leave sets keeps later frames from paying again.
void CustomerController::lateUpdate() {
    if (PlateController::canDeliverOrder) checkDistanceToDelivery();
    if (CandyController::canDeliverCandy) checkDistanceToCandy();
    if (SideRequestsController::canDeliverSideRequest && customerSideReq != -1) checkDistanceToSideRequest();
    if (sideRequestIsFulfilled && mainOrderIsFulfilled && !isLeaving) settle();
}

void CustomerController::tint(bool close) { showDropHighlight(&gameObject(), close); }

// Either distance is enough: with the plate 1.4 from the customer but 0.8 from the bubble, it is
// in reach. acceptsItems must hold as well, so nothing is in reach during the walk in or out.
void CustomerController::checkDistanceToDelivery() {
    if (!deliveryPlate) deliveryPlate = engine().findWithTag(kPlateTag);
    GameObject* plate = deliveryPlate.get();
    // With no plate to be found an earlier true must not linger, so both the flag and the
    // highlight are cleared.
    if (!plate) {
        isCloseEnoughToDelivery = false;
        tint(false);
        return;
    }
    distanceToDelivery = distance(gameObject().position(), plate->position());
    frameDistanceToDelivery = distance(requestBubble->position(), plate->position());
    isCloseEnoughToDelivery = acceptsItems() && (distanceToDelivery < 1.0f || frameDistanceToDelivery < 1.0f);
    tint(isCloseEnoughToDelivery);
}

// Candy is measured to the customer alone, not to the bubble, with a reach of 2 instead of the
// plate's 1.
void CustomerController::checkDistanceToCandy() {
    if (!deliveryCandy) deliveryCandy = engine().findWithTag(kCandyTag);
    GameObject* candy = deliveryCandy.get();
    if (!candy) {
        isCloseEnoughToCandy = false;
        tint(false);
        return;
    }
    distanceToCandy = distance(gameObject().position(), candy->position());
    isCloseEnoughToCandy = acceptsItems() && distanceToCandy < 2.0f;
    tint(isCloseEnoughToCandy);
}

void CustomerController::checkDistanceToSideRequest() {
    // The item remembered may have been put back on a machine (another tag): look again.
    GameObject* item = deliverySideRequest.get();
    if (!item || item->tag() != kSideItemTag) {
        deliverySideRequest = engine().findWithTag(kSideItemTag);
        item = deliverySideRequest.get();
    }
    if (!item) {
        isCloseEnoughToSideRequest = false;
        tint(false);
        return;
    }
    distanceToSideRequest = distance(gameObject().position(), item->position());
    frameDistanceToSideRequest = distance(requestBubble->position(), item->position());
    isCloseEnoughToSideRequest = acceptsItems() && (distanceToSideRequest < 2.0f || frameDistanceToSideRequest < 2.0f);
    tint(isCloseEnoughToSideRequest);
}

// The comparison covers length and every position: against {1, 4, 2}, both {1, 4} and {1, 2, 4}
// are wrong.
void CustomerController::receiveOrder(const std::vector<int>& _getOrder) {
    // Same ingredients stacked in another order are a different burger.
    if (_getOrder != productIngredientsIDs)
        OrderIsIncorrect();
    else
        orderIsCorrect();
}

void CustomerController::orderIsCorrect() {
    engine().log().info("Order is correct.");
    // Without a side order the customer pays at once. With one, the order's pictures are hidden
    // and lateUpdate settles when both flags are set, whichever part arrives first.
    if (customerSideReq == -1) {
        settle();
        return;
    }
    hideRenderer(productImage);
    for (const ObjRef& icon : helperIngredients) hideRenderer(icon);
    mainOrderIsFulfilled = true;
    playSfx(receivedSomethingGoodSfx);
}

void CustomerController::OrderIsIncorrect() {
    engine().log().info("Order is not correct.");
    // Set before leave starts, because updateCustomerMood overwrites moodIndex until isLeaving is
    // set.
    moodIndex = 3;
    // Said over the customer, where the payment would have shown.
    if (GameObject* text =
            engine().instantiate(money3dText, gameObject().position() + Vec3(0.0f, 0.0f, -0.8f), Vec3(0.0f)))
        if (auto* floating = text->get<TextMeshController>())
            floating->myText = engine().texts().text("game.wrongOrder");
    playSfx(orderIsNotOkSfx);
    startRoutine(leave());
}

void CustomerController::receiveSideRequest(int _ID) {
    TextLine<> line;
    line << gameObject().name() << " received a side-request, ID: " << _ID - 1
         << " - Original request ID was: " << customerSideReq;
    engine().log().info(line);
    // _ID counts from 1 and customerSideReq from 0, so a request of 2 accepts _ID 3. With no
    // request, -1 + 1 is 0, so an _ID of 1 or more is wrong. A wrong item sends the customer away
    // unpaid, even when the plate was right.
    if (_ID != customerSideReq + 1) {
        OrderIsIncorrect();
        return;
    }
    hideRenderer(sideReq);
    playSfx(receivedSomethingGoodSfx);
    sideRequestIsFulfilled = true;
}

void CustomerController::receiveCandy() {
    TextLine<> line;
    line << gameObject().name() << " received a candy!";
    engine().log().info(line);
    playSfx(receivedSomethingGoodSfx);
    fillCustomerPatience();
}

void CustomerController::settle() {
    moodIndex = 2;
    // Counted from creation: the walk in counts, a candy refill does not. Taken on the
    // whole-microsecond clock, so that 15.5 s left is exactly 15.5 (a difference of two
    // 32-bit time readings can read 15.49998 and lose a coin); ties go to the even neighbour.
    const double elapsed = static_cast<double>(engine().time().gameMicros() - creationMicros_) / 1e6;
    // With patience 30 and 14.5 s gone, 15.5 are left and the bonus is 16; with 15.5 s gone, 14.5
    // gives 14. Well past 30 s the bonus turns negative.
    const double left = static_cast<double>(customerPatience) - elapsed;
    const int patienceBonus = static_cast<int>(std::nearbyint(left));
    SettingsStore& store = engine().settings();
    int shopBonus = 0;
    // The bonuses add up: items 1 and 3 give 10, all three give 15.
    if (store.getInt(keys::shopItem(1)) == 1) shopBonus += 2;
    if (store.getInt(keys::shopItem(2)) == 1) shopBonus += 5;
    if (store.getInt(keys::shopItem(3)) == 1) shopBonus += 8;
    ProductManager record;
    // The picture is the first source of the price, the template the second, and a default
    // record's price the last.
    const ProductManager* product = productImage ? productImage->get<ProductManager>() : nullptr;
    if (!product && ProductManager::readTemplate(engine(), *availableProducts[customerNeeds].ptr, record))
        product = &record;
    // A bonus of 16, shop items worth 7 and a price of 40 pay 63; a bonus of -20 with a price of
    // 10 and no shop items pays 0, not -10.
    const int price = product ? product->price : record.price;
    // A late customer pays less than the price, but never less than nothing.
    const int amount = std::max(0, patienceBonus + shopBonus + price);
    MainGameController::totalMoneyMade += amount;
    GameObject* text = engine().instantiate(money3dText, gameObject().position() + Vec3(0.0f, 0.0f, -0.8f), Vec3(0.0f));
    TextLine<> line;
    line << "FinalMoney: " << amount;
    engine().log().info(line);
    if (text)
        if (TextMeshController* floating = text->get<TextMeshController>())
            floating->myText = "$" + std::to_string(amount);
    playSfx(orderIsOkSfx);
    startRoutine(leave());
}

}  // namespace sh
