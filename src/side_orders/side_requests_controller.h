#pragma once
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class SideRequestsController : public Component {
    SH_COMPONENT(SideRequestsController)
public:
    static bool canDeliverSideRequest;
};
}  // namespace sh
