#pragma once
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class IngredientsController : public Component {
    SH_COMPONENT(IngredientsController)
public:
    // True while the player holds any item.
    static bool itemIsInHand;
};
}  // namespace sh
