#include "side_orders/side_request_mover.h"

namespace sh {

void SideRequestMover::setMaterial(MaterialRef) {}
void SideRequestMover::fields(FieldVisitor& f) {
    f("sideReqID", sideReqID);
    f("beforeAfterMat", beforeAfterMat);
}

SH_REGISTER_COMPONENT(SideRequestMover);

}  // namespace sh
