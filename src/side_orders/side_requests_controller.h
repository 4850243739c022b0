#pragma once
// A side-order dispenser (fries, soda, coffee). A finger sliding onto it, or
// the button going down on it, makes one side item that follows the finger:
// ready items go straight to a customer, raw ones (needsProcess) to the
// coffee maker first. Owns the carry flag customers watch for side items.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/physics/physics.h"

namespace sh {

class SideRequestsController : public Component {
    SH_COMPONENT(SideRequestsController)
public:
    // True while a side item that a customer can take is held.
    static bool canDeliverSideRequest;

    bool needsProcess = false;
    // Copied onto raw items; the coffee maker itself is found by its tag.
    std::string processorTag;
    // Raw-item dispensers show entry 0 themselves.
    std::vector<MaterialRef> beforeAfterMat;
    std::vector<TemplateRef> sideRequestsArray;
    int sideReqID = 1;  // 1-based; entry sideReqID - 1 of sideRequestsArray
    float delayTime = 1.0f;
    bool canCreate = true;
    ClipRef itemPick;
    PickHit hitInfo;  // the last pick
    Ray ray;

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void awake() override;
    void update() override;

    void managePlayerDrag();
    void createSideRequest();
    void createRawSideRequest();
    Routine reactivate();
    void playSfx(ClipRef clip);

private:
    bool mayCreate() const;
    // A copy of this dispenser's template in front of it, named after the template plus `suffix`; null without one.
    GameObject* makeItem(std::string_view suffix, std::string_view tag);
    void finishDispense();
};

}  // namespace sh
