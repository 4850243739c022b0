#pragma once
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class TextMeshController : public Component {
    SH_COMPONENT(TextMeshController)
public:
    // Set by the creator in the frame it creates the text.
    std::string myText;
};
}  // namespace sh
