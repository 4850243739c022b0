#pragma once
// The pulse: its own object grows by `intensity` and shrinks back, beat after
// beat, in x and y (z never changes). A beat stands still at time scale 0, and
// a beat whose scale was changed by someone else ends the pulse for good.
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class HeartBeatAnimationEffect : public Component {
    SH_COMPONENT(HeartBeatAnimationEffect)
public:
    float intensity = 1.1f;  // scale factor at the top of a beat
    float animSpeed = 1.0f;
    bool animationFlag = false;  // a new beat may start
    float startScaleX = 0;
    float startScaleY = 0;
    float endScaleX = 0;
    float endScaleY = 0;

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void start() override;
    void update() override;

    // One beat of `object`.
    Routine animatePulse(ObjRef object);
};

}  // namespace sh
