#pragma once
// The serving plate: ingredients that land on it stack up as its children and
// are listed in the delivery queue (MainGameController). The player drags the
// whole plate to a customer; on release the queue's ids go to the last
// customer that says it is close enough, and the plate comes home. Released
// near the trash bin with ingredients still on it, it is emptied at a cost.
// After each release the plate rests for 0.25 s (canDeliverOrder false), and
// neither customers nor the bin watch it then.
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/physics/physics.h"

namespace sh {

class PlateController : public Component {
    SH_COMPONENT(PlateController)
public:
    // True while the plate may be dragged and watched.
    static bool canDeliverOrder;
    // True while the player carries the plate (the tap hand asks; not scene data).
    static bool plateInHand;
    Vec3 initialPosition{0};  // home, taken when the plate is created
    ObjRef trashbin;
    ClipRef trashSfx;
    TemplateRef money3dText;
    PickHit hitInfo;  // the last pick
    Ray ray;
    Vec3 _Pos{0};

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void awake() override;
    void update() override;

    void manageDeliveryDrag();
    Routine createDeliveryPackage();
    void resetPosition();
    Routine reactivate();
    void playSfx(ClipRef _sfx);

private:
    void setAlpha(float a);
    static void emptyQueue(Engine& e);
    void handOver();
};
}  // namespace sh
