#pragma once
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class PlateController : public Component {
    SH_COMPONENT(PlateController)
public:
    // True while the plate is carried (customers measure their distance then).
    static bool canDeliverOrder;
};
}  // namespace sh
