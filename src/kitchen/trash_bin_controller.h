#pragma once
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class TrashBinController : public Component {
    SH_COMPONENT(TrashBinController)
public:
    bool isCloseEnoughToTrashbin = false;
};
}  // namespace sh
