#include "side_orders/candy_controller.h"

namespace sh {

bool CandyController::canDeliverCandy = false;
int CandyController::availableCandy = 5;

SH_REGISTER_COMPONENT(CandyController);

}  // namespace sh
