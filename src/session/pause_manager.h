#pragma once
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class PauseManager : public Component {
    SH_COMPONENT(PauseManager)
public:
    static bool isPaused;
};
}  // namespace sh
