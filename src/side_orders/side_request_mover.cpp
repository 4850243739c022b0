#include "side_orders/side_request_mover.h"

namespace sh {

void SideRequestMover::setMaterial(MaterialRef) {}

SH_REGISTER_COMPONENT(SideRequestMover);

}  // namespace sh
