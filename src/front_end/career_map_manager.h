#pragma once
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class CareerMapManager : public Component {
    SH_COMPONENT(CareerMapManager)
public:
    static int userLevelAdvance;
};
}  // namespace sh
