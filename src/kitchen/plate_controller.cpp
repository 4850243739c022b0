#include "kitchen/plate_controller.h"

namespace sh {

bool PlateController::canDeliverOrder = false;

SH_REGISTER_COMPONENT(PlateController);

}  // namespace sh
