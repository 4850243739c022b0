#pragma once
// Keeps a world object as far from the view's left or right edge as it is laid out from
// the edge of the camera's laid-out view (`edge` "left" or "right"; "center", the default,
// leaves it where it is). A view wider than laid out (a phone's 19.5:9 or 20:9 screen)
// then carries HUD corners and corner buttons out to the screen's edges; at the laid-out
// aspect nothing moves. Moves made by others are kept: only the shift is its own.
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace sh {

class EdgeAnchor : public Component {
    SH_COMPONENT(EdgeAnchor)
public:
    std::string edge = "center";  // left, center, right

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void start() override { follow(); }
    void lateUpdate() override { follow(); }

private:
    void follow();
    float shift_ = 0;  // world units along x applied so far
};

}  // namespace sh
