#include "kitchen/grill_controller.h"

namespace sh {

float GrillController::grillTimer = 0;
float GrillController::grillKeepWarmTimer = 0;

SH_REGISTER_COMPONENT(GrillController);

}  // namespace sh
