#pragma once
// One customer: what it orders (chosen when it is created), its walk to the
// seat, its patience and mood, what it accepts from the plate, the side-order
// items and the candy, its payment, and its walk out of the diner.
//   customer_controller.cpp  creation, order, walk, patience, mood, leaving
//   customer_serving.cpp     proximity checks, hand-overs, payment
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class MainGameController;

class CustomerController : public Component {
    SH_COMPONENT(CustomerController)
public:
    float customerPatience = 30;
    // 0 on the template: drawn at creation; any other value is a fixed order.
    int customerNeeds = 0;
    ObjRef positionDummy;
    bool showProductIngredientHelpers = true;
    ClipRef orderIsOkSfx;
    ClipRef orderIsNotOkSfx;
    ClipRef receivedSomethingGoodSfx;
    // 0 content, 1 impatient, 2 served, 3 wrong order.
    std::vector<MaterialRef> customerMoods;
    int moodIndex = 0;
    int mySeat = 0;
    Vec3 destination{0};
    ObjRef gameController;
    ObjRef deliveryPlate;
    bool isCloseEnoughToDelivery = false;
    bool isCloseEnoughToCandy = false;
    bool isCloseEnoughToSideRequest = false;
    std::vector<TemplateRef> availableProducts;
    // By ingredient id - 1.
    std::vector<TemplateRef> availableIngredients;
    // One per stack position, bottom first.
    std::vector<ObjRef> helperIngredientDummies;
    std::vector<TemplateRef> availableSideReqs;
    std::string customerName;
    int productIngredients = 0;
    std::vector<int> productIngredientsIDs;
    float currentCustomerPatience = 0;
    bool isOnSeat = false;
    int customerSideReq = -1;
    bool sideRequestIsFulfilled = false;
    bool mainOrderIsFulfilled = false;
    ObjRef patienceBarFG;
    ObjRef patienceBarBG;
    bool patienceBarSliderFlag = false;
    float creationTime = 0;
    bool isLeaving = false;
    ObjRef requestBubble;
    TemplateRef money3dText;
    Vec3 startingPosition{0};
    ObjRef productImage;
    std::vector<ObjRef> helperIngredients;
    ObjRef sideReq;
    float speed = 3;
    float timeVariance = 0;
    float distanceToDelivery = 0;
    float frameDistanceToDelivery = 0;
    float distanceToCandy = 0;
    float distanceToSideRequest = 0;
    float frameDistanceToSideRequest = 0;
    ObjRef deliveryCandy;
    ObjRef deliverySideRequest;

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void awake() override;
    void makeRoom(GameObject& self, const std::function<GameObject*(const ObjRef&)>& inCopy) override;
    void update() override;
    void lateUpdate() override;

    // The order.
    void Init();
    // Init's side-order step with its random draw r (0..1): a side order when r > 0.3.
    void chooseSideRequest(float r);

    // Walk, patience, mood, leaving.
    Routine goToSeat();
    Routine patienceBar();
    void updateCustomerMood();
    void fillCustomerPatience();
    Routine leave();
    Routine animate(ObjRef _go, float _in, float _out);
    void playSfx(ClipRef _sfx);

    // Whether a carried item may be handed to this customer: only while it sits on its
    // seat with its order showing and is not leaving (one walking in has shown nothing
    // to judge against). The proximity checks and every carrier's hand-over ask this.
    bool acceptsItems() const { return isOnSeat && !isLeaving; }

    // Proximity to the carried plate, candy and side item.
    void checkDistanceToDelivery();
    void checkDistanceToCandy();
    void checkDistanceToSideRequest();

    // Hand-overs from the carriers.
    void receiveOrder(const std::vector<int>& _getOrder);
    void receiveSideRequest(int _ID);
    void receiveCandy();
    void orderIsCorrect();
    void OrderIsIncorrect();
    void settle();

private:
    MainGameController* session() const;
    void chooseProduct();
    void takeGuidedOrder();
    // Whether the first-order guide holds this customer's patience now.
    bool heldByGuide() const;
    void logOrder();
    void buildProductPicture();
    void buildSidePicture();
    void buildIngredientIcons();
    void tint(bool close);
    void freeSeat();

    // The creation time on the engine's whole-microsecond clock; the payment counts from it.
    int64_t creationMicros_ = 0;
};

}  // namespace sh
