#pragma once
// Marks the objects of the coin packs; it carries no data and does nothing.
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class CoinpackProperties : public Component {
    SH_COMPONENT(CoinpackProperties)
};

}  // namespace sh
