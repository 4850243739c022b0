#pragma once
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class ProductMover : public Component {
    SH_COMPONENT(ProductMover)
public:
};
}  // namespace sh
