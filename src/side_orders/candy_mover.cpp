/*
 * Moves one candy with the pointer and settles it on release: a customer close enough receives it,
 * otherwise letGoOfNothing gets it together with its starting place.
 */
#include "side_orders/candy_mover.h"

#include "customers/customer_controller.h"
#include "kitchen/station_rules.h"
#include "kitchen/wasted_move.h"
#include "side_orders/candy_controller.h"

namespace sh {

void CandyMover::fields(FieldVisitor& f) {
    f("canGetDragged", canGetDragged);
    f("_Pos", _Pos);
}

void CandyMover::awake() { canGetDragged = true; }

// Taken before dragging overwrites the position.
void CandyMover::start() { home_ = gameObject().position(); }

void CandyMover::update() {
    const Input& in = engine().input();
    if (isHeld(in) && canGetDragged) followInputPosition();
    if (isReleased(in)) {
        // Ends dragging for good, as nothing here sets it back to true.
        canGetDragged = false;
        CandyController::canDeliverCandy = false;
        checkCorrectPlacement();
    }
}

void CandyMover::followInputPosition() {
    _Pos = pointerPoint(engine(), gameObject());
    gameObject().setPosition(_Pos);
}

void CandyMover::checkCorrectPlacement() {
    if (CustomerController* chosen = customerToHandTo(engine(), &CustomerController::isCloseEnoughToCandy)) {
        chosen->receiveCandy();
        // The one place where stock goes down: 3 becomes 2 on delivery and stays 3 on a miss.
        CandyController::availableCandy -= 1;
        engine().destroy(&gameObject());
        return;
    }
    letGoOfNothing(*this, home_);
}

SH_REGISTER_COMPONENT(CandyMover);

}  // namespace sh
