#pragma once
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class CandyMover : public Component {
    SH_COMPONENT(CandyMover)
public:
};
}  // namespace sh
