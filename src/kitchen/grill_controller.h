#pragma once
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class GrillController : public Component {
    SH_COMPONENT(GrillController)
public:
    static float grillTimer;
    static float grillKeepWarmTimer;
};
}  // namespace sh
