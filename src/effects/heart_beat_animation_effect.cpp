/*
 * Pulses its object by running one beat routine at a time. start() takes the resting scale and
 * derives the peak from it; update() turns a raised animationFlag into a beat and lowers the flag.
 * The beat raises it again only when it ends with x at or below the resting scale.
 */
#include "effects/heart_beat_animation_effect.h"

#include "effects/eased_scale.h"
#include "platform/engine/engine.h"

namespace sh {

namespace {
constexpr float kIdleWait = 0.1f;
constexpr float kGrowRate = 5.5f;
constexpr float kShrinkRate = 2.0f;
}  // namespace

void HeartBeatAnimationEffect::fields(FieldVisitor& f) {
    f("intensity", intensity);
    f("animSpeed", animSpeed);
    f("animationFlag", animationFlag);
    f("startScaleX", startScaleX);
    f("startScaleY", startScaleY);
    f("endScaleX", endScaleX);
    f("endScaleY", endScaleY);
}

void HeartBeatAnimationEffect::validate(Validation& v) {
    // A beat that never advances would hold its routine for ever.
    if (!(animSpeed > 0)) v.fail("animSpeed", "must be above 0, is " + formatFloat(animSpeed));
}

void HeartBeatAnimationEffect::start() {
    animationFlag = true;
    const Vec3 s = gameObject().localScale();
    startScaleX = s.x;
    startScaleY = s.y;
    endScaleX = startScaleX * intensity;
    endScaleY = intensity * startScaleY;
}

void HeartBeatAnimationEffect::update() {
    if (!animationFlag) return;
    animationFlag = false;
    startRoutine(animatePulse(gameObject().ref()));
}

Routine HeartBeatAnimationEffect::animatePulse(ObjRef object) {
    co_await seconds(kIdleWait);
    EasedScaleLeg grow(startScaleX, startScaleY, endScaleX, endScaleY);
    while (grow.running()) {
        // The handle is resolved again after each wait, because the object may be destroyed
        // between frames.
        GameObject* o = object.get();
        if (!o) co_return;
        // At 60 frames a second and animSpeed 1 each step adds about 0.092, so growing takes 11
        // frames.
        grow.step(*o, engine().time().deltaTime() * kGrowRate * animSpeed);
        co_await nextFrame();
    }
    GameObject* o = object.get();
    if (!o) co_return;
    // An object below the peak was resized meanwhile: the shrink is skipped, and if x is still
    // above rest the flag stays down.
    if (o->localScale().x >= endScaleX) {
        EasedScaleLeg shrink(endScaleX, endScaleY, startScaleX, startScaleY);
        while (shrink.running()) {
            o = object.get();
            if (!o) co_return;
            shrink.step(*o, kShrinkRate * engine().time().deltaTime() * animSpeed);
            co_await nextFrame();
        }
    }
    o = object.get();
    if (!o || o->localScale().x > startScaleX) co_return;
    co_await seconds(kIdleWait);
    animationFlag = true;
}

SH_REGISTER_COMPONENT(HeartBeatAnimationEffect);

}  // namespace sh
