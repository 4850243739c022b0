#include "side_orders/candy_mover.h"

#include "customers/customer_controller.h"
#include "side_orders/candy_controller.h"
#include "side_orders/drag_input.h"

namespace sh {

void CandyMover::fields(FieldVisitor& f) {
    f("canGetDragged", canGetDragged);
    f("_Pos", _Pos);
}

void CandyMover::awake() { canGetDragged = true; }

void CandyMover::update() {
    const Input& in = engine().input();
    if (side::pointerHeld(in) && canGetDragged) followInputPosition();
    if (side::pointerReleased(in)) {
        canGetDragged = false;
        CandyController::canDeliverCandy = false;
        checkCorrectPlacement();
    }
}

void CandyMover::followInputPosition() {
    _Pos = side::pointerWorldPoint(engine(), gameObject().position());
    gameObject().setPosition(_Pos);
}

void CandyMover::checkCorrectPlacement() {
    if (auto* chosen = side::lastCloseCustomer(engine(), &CustomerController::isCloseEnoughToCandy)) {
        chosen->receiveCandy();
        CandyController::availableCandy -= 1;
    }
    engine().destroy(&gameObject());
}

SH_REGISTER_COMPONENT(CandyMover);

}  // namespace sh
