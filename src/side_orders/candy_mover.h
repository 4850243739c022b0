#pragma once
// A candy taken from the jar: follows the finger and, when let go, goes to
// the customer it was dropped on (if any) and disappears either way: in a
// puff when nobody took it, or back into the jar when a tap let it go.
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class CandyMover : public Component {
    SH_COMPONENT(CandyMover)
public:
    bool canGetDragged = true;
    Vec3 _Pos{0};

    void fields(FieldVisitor& f) override;
    void awake() override;
    void start() override;
    void update() override;

    void followInputPosition();
    void checkCorrectPlacement();

private:
    Vec3 home_{0};  // where the candy came out of the jar: where a tap puts it back
};

}  // namespace sh
