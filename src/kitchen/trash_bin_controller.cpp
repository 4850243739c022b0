/*
 * Keeps the bin's near flag and door picture in step with the distance to the serving plate.
 * awake() finds the plate and closes the door, and update() measures again while the plate may
 * deliver. updateDoorState() is also called from a burnt item's discard drag, so the door has two
 * drivers.
 */
#include "kitchen/trash_bin_controller.h"

#include "kitchen/plate_controller.h"
#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/render/render.h"

namespace sh {

namespace {
// The comparison is strict: a plate at 1.9 opens the door, one at exactly 2.0 does not.
constexpr float kPlateReach = 2.0f;
}

void TrashBinController::fields(FieldVisitor& f) {
    f("deleteSfx", deleteSfx);
    f("deliveryPlate", deliveryPlate);
    f("state", state);
    f("isCloseEnoughToTrashbin", isCloseEnoughToTrashbin);
    f("myDistance", myDistance);
}

void TrashBinController::validate(Validation& v) {
    if (state.size() != 2) v.fail("state", "needs 2 door pictures (closed, open), has " + std::to_string(state.size()));
    for (size_t i = 0; i < state.size(); ++i)
        if (!state[i]) v.fail("state", "entry " + std::to_string(i) + " names no texture");
    if (!gameObject().get<Renderer>()) v.fail("state", "the bin's object needs a Renderer to show its door");
    if (!gameObject().get<AudioSource>()) v.fail("deleteSfx", "the bin's object needs an AudioSource to play it");
}

void TrashBinController::awake() {
    // The tag lookup replaces whatever plate reference the loaded fields held.
    deliveryPlate = engine().findWithTag("serverPlate");
    isCloseEnoughToTrashbin = false;
    updateDoorState(0);
}

void TrashBinController::update() {
    // While the plate rests after a release, the flag and the door keep their values.
    if (PlateController::canDeliverOrder) checkDistanceToDelivery();
}

void TrashBinController::checkDistanceToDelivery() {
    GameObject* plate = deliveryPlate.get();
    if (!plate) return;
    myDistance = distance(gameObject().position(), plate->position());
    isCloseEnoughToTrashbin = myDistance < kPlateReach;
    updateDoorState(isCloseEnoughToTrashbin ? 1 : 0);
}

void TrashBinController::updateDoorState(int _state) {
    // Any value other than 1 shows the closed door, so the index is 0 or 1; a list too short for
    // it leaves the picture unchanged.
    const size_t index = _state == 1 ? 1 : 0;
    if (index >= state.size()) return;
    if (auto* r = gameObject().get<Renderer>()) r->setMainTexture(state[index].ptr);
}

void TrashBinController::playSfx(ClipRef _sfx) { playIfIdle(gameObject().get<AudioSource>(), _sfx); }

SH_REGISTER_COMPONENT(TrashBinController);

}  // namespace sh
