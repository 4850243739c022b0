#pragma once
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class CoffeeMakerController : public Component {
    SH_COMPONENT(CoffeeMakerController)
public:
    static float processTimer;
};
}  // namespace sh
