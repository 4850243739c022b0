#include "kitchen/ingredients_controller.h"

namespace sh {

bool IngredientsController::itemIsInHand = false;

SH_REGISTER_COMPONENT(IngredientsController);

}  // namespace sh
