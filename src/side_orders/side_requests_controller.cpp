#include "side_orders/side_requests_controller.h"

namespace sh {

bool SideRequestsController::canDeliverSideRequest = false;

SH_REGISTER_COMPONENT(SideRequestsController);

}  // namespace sh
