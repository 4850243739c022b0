#pragma once
// The trash bin: while the plate may be carried it watches the plate's
// distance, tells the plate whether it is near (less than 2.0) and opens its
// door then. A burnt item's discard drag (ProductMover::discardIngredient)
// drives the door itself while it runs.
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class TrashBinController : public Component {
    SH_COMPONENT(TrashBinController)
public:
    ClipRef deleteSfx;
    ObjRef deliveryPlate;
    std::vector<TextureRef> state;  // door looks: 0 closed, 1 open
    bool isCloseEnoughToTrashbin = false;
    float myDistance = 0;

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void awake() override;
    void update() override;

    void checkDistanceToDelivery();
    void updateDoorState(int _state);
    void playSfx(ClipRef _sfx);
};
}  // namespace sh
