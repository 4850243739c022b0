#include "side_orders/coffee_maker_controller.h"

namespace sh {

float CoffeeMakerController::processTimer = 0;

SH_REGISTER_COMPONENT(CoffeeMakerController);

}  // namespace sh
