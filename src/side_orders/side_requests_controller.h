#pragma once
// A side-order dispenser (fries, soda, coffee). A finger sliding onto it, or
// the button going down on it, makes one side item that follows the finger:
// ready items go straight to a customer, raw ones (needsProcess) to the
// coffee maker first. Owns the carry flag customers watch for side items.
#include <string>
#include <vector>

#include "kitchen/item_dispenser.h"
#include "platform/core/registry.h"

namespace sh {

class SideRequestsController : public ItemDispenser {
    SH_COMPONENT(SideRequestsController)
public:
    // The cooldown is 1.0 s, whatever the scene holds (awake sets it again).
    SideRequestsController() : ItemDispenser(1.0f) {}

    // True while a side item that a customer can take is held.
    static bool canDeliverSideRequest;

    bool needsProcess = false;
    // Copied onto raw items; the coffee maker itself is found by its tag.
    std::string processorTag;
    // Raw-item dispensers show entry 0 themselves.
    std::vector<MaterialRef> beforeAfterMat;
    std::vector<TemplateRef> sideRequestsArray;
    int sideReqID = 1;  // 1-based; entry sideReqID - 1 of sideRequestsArray

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void awake() override;
    void update() override;

    void managePlayerDrag();
    void createSideRequest();
    void createRawSideRequest();

private:
    Item item(bool raw) const;
};

}  // namespace sh
