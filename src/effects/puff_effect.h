#pragma once
// A puff of smoke where a wasted item vanished: it plays its object's sound,
// grows and fades out over `lifeSeconds` of game time, then removes itself.
// An object with a sound and no picture just sounds and goes.
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class PuffEffect : public Component {
    SH_COMPONENT(PuffEffect)
public:
    float lifeSeconds = 0.45f;
    float growTo = 1.8f;  // the size at the end, in times the size at the start

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void awake() override;
    void start() override;

private:
    Routine fade();
};

}  // namespace sh
