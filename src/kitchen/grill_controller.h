#pragma once
// The kitchen's one cooking machine. The cooking itself is the item's routine
// (ProductMover::processRawIngredient); the grill holds the machine's flags,
// the two shared durations and the sounds, and shows its state on a light:
//   idle / cooking  isWarm and isOverburned false   statusMat 0
//   ready           isWarm                          statusMat 1
//   burnt           isOverburned                    statusMat 2
// Only an empty grill takes a raw item.
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class GrillController : public Component {
    SH_COMPONENT(GrillController)
public:
    static float grillTimer;          // cooking time, s
    static float grillKeepWarmTimer;  // unheld time a cooked item waits before it burns, s
    bool isOn = false;
    bool isEmpty = true;
    bool isWarm = false;        // a cooked item waits on the grill
    bool isOverburned = false;  // a burnt item lies on the grill
    ClipRef frySfx;
    ClipRef readySfx;
    ClipRef overburnSfx;
    ObjRef lightGO;
    std::vector<MaterialRef> statusMat;  // 0 idle, 1 ready, 2 burnt

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void start() override;
    void update() override;

    void playSfx(ClipRef _sfx);

private:
    void showLight(size_t index);
};
}  // namespace sh
