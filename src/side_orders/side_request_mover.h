#pragma once
// A side item made by a side-order dispenser. A ready item follows the finger
// and goes to the customer it is dropped on. A raw item must be dropped on the
// free coffee maker: it is set into the machine, processed, and then rests
// there until a second drag carries it to a customer (back onto the machine
// when nobody takes it). Customers' bubble pictures are copies of the same
// templates with this component disabled.
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/physics/physics.h"

namespace sh {

class SideRequestMover : public Component {
    SH_COMPONENT(SideRequestMover)
public:
    int sideReqID = 0;  // 1-based, set by the dispenser
    bool needsProcess = false;
    bool processFlag = false;  // the coffee maker has started on it (never cleared)
    bool isProcessed = false;
    bool isProcessing = false;
    bool isFinished = false;  // set into the machine, or thrown away for landing too far from it
    std::string processorTag;
    std::vector<MaterialRef> beforeAfterMat;  // entry 1: the processed look
    ObjRef processorMachine;
    ObjRef target;  // the machine the item relates to, or none
    bool canGetDragged = true;
    float minDeliveryDistance = 1.0f;
    PickHit hitInfo;  // the last pick
    Ray ray;
    Vec3 tmpPos{0};
    Vec3 _Pos{0};

    void fields(FieldVisitor& f) override;
    void awake() override;
    void start() override;
    void update() override;

    void followInputPosition();
    void checkCorrectPlacement();
    void checkCorrectPlacementOnProcessor();
    Routine processRawSideReq();
    void manageSecondDrag();
    Routine followInputTimeIndependent();
    void changeTargetsColor(GameObject* _target);
    void setMaterial(MaterialRef material);

private:
    // Frees the machine after its processed item has left it.
    void freeMachine();
    // Back onto the machine at its resting spot, where a new touch picks it up again.
    void restOnMachine(bool bounce);
    Vec3 home_{0};  // where the item came out of its dispenser: where a tap puts it back
};

}  // namespace sh
