#pragma once
// The candy jar. A touch on the object tagged "candy" hands out one candy to
// drag to a customer (who gets its patience back); only a candy a customer
// takes comes off the stock. With the stock empty the icon fades and the buy
// button appears: five more candies for 5 x candyPrice of the session's money.
// Where the session does not allow candy, the jar switches itself off.
#include "kitchen/item_dispenser.h"
#include "platform/core/registry.h"

namespace sh {

class CandyController : public ItemDispenser {
    SH_COMPONENT(CandyController)
public:
    // The cooldown after each candy is 0.25 s unless the scene sets delayTime.
    CandyController() : ItemDispenser(0.25f) {}

    // True while a candy is held.
    static bool canDeliverCandy;
    // Candies left: 5 when the jar is created, no upper bound, not stored.
    static int availableCandy;

    int candyPrice = 20;
    TemplateRef candyGO;
    ObjRef ingameCandyIcon;
    ObjRef availableCandyText;
    ObjRef buyMoreCandyBtn;
    TemplateRef moneyText;
    bool canBuyCandy = false;
    ClipRef checkout;

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void awake() override;
    void start() override;
    void update() override;

    void managePlayerDrag();
    void createCandy();
    void updateAvailableCandies();

private:
    void buyMoreCandy();
    void showStockOnIcon();
};

}  // namespace sh
