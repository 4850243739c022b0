#pragma once
// One ingredient item taken from a dispenser: it follows the finger and
// decides where it lands. Ready items land on the serving plate (or vanish);
// raw items are dropped on the grill, cook there (processRawIngredient), are
// picked up again and carried to the plate, or burn and are carried to the
// trash bin (discardIngredient).
//
// Tags over an item's life: "deliveryQueueItem" (ready; cooked once on the
// plate), "rawIngredient" (raw until cooked), "ingredient" (cooked on the
// grill), "overburnedIngredient" (burnt). Raw items are named with "-RAW".
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/physics/physics.h"

namespace sh {

class GrillController;

class ProductMover : public Component {
    SH_COMPONENT(ProductMover)
public:
    int factoryID = 0;  // 1-based ingredient id, appended to the delivery queue on landing
    bool needsProcess = false;
    bool processFlag = false;   // cooking has started
    bool isProcessed = false;   // cooked or burnt
    bool isOverburned = false;  // burnt
    bool isProcessing = false;  // cooking in progress
    std::string processorTag;
    std::vector<MaterialRef> beforeAfterMat;  // 1 cooked, 2 burnt (0 unused)
    ObjRef target;                            // the plate, the grill or the trash bin
    bool canGetDragged = true;                // follows the finger in its first drag
    ObjRef serverPlate;
    ObjRef grill;
    ObjRef trashBin;
    bool isFinished = false;  // the first drop has been handled
    float minDeliveryDistance = 1.0f;
    Vec3 tmpPos{0};
    PickHit hitInfo;  // the last pick
    Ray ray;
    TemplateRef money3dText;
    float myDistance = 0;
    Vec3 _Pos{0};

    void fields(FieldVisitor& f) override;
    void start() override;
    void update() override;

    void followInputPosition();
    void checkCorrectPlacement();
    void checkCorrectPlacementOnProcessor();
    void manageSecondDrag();
    void manageDiscard();
    void changeTargetsColor(GameObject* _target);
    Routine followInputTimeIndependent();
    Routine processRawIngredient();
    Routine discardIngredient();

    // Where the n-th item (from 0) sits on the plate, and where an item lies on the grill.
    static Vec3 plateSlot(const GameObject& plate, int n);
    static Vec3 grillSpot(const GameObject& grill);

private:
    GrillController* grillController() const;
    bool targetIs(const ObjRef& what) const { return target && target == what; }
    void landOnPlate(GameObject& plate);
    void backToGrill();
    void setLook(size_t index);
    void becomeCooked(GrillController* cookedOn);
    void burn();
    void disableCollider();
    Vec3 home_{0};  // where the item came out of its dispenser: where a tap puts it back
};
}  // namespace sh
