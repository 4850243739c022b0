#pragma once
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class CandyController : public Component {
    SH_COMPONENT(CandyController)
public:
    static bool canDeliverCandy;
    static int availableCandy;
};
}  // namespace sh
