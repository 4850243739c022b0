#pragma once
// Scrolls the main texture of its object's material along the texture's
// vertical axis at `damper` texture units per second of game time. The offset
// only grows and is never wrapped.
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class TextureScroller : public Component {
    SH_COMPONENT(TextureScroller)
public:
    float offset = 0;
    float damper = 5;

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void lateUpdate() override;
};

}  // namespace sh
