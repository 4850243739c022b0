/*
 * Plays the object's sound on waking, then lets one routine enlarge and fade the object frame by
 * frame and destroy it at the end.
 */
#include "effects/puff_effect.h"

#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/render/render.h"

namespace sh {

void PuffEffect::fields(FieldVisitor& f) {
    f("lifeSeconds", lifeSeconds);
    f("growTo", growTo);
}

void PuffEffect::validate(Validation& v) {
    if (!(lifeSeconds > 0)) v.fail("lifeSeconds", "must be above 0");
    if (!(growTo > 0)) v.fail("growTo", "must be above 0");
}

// The sound goes with the move that wasted the item, in that very frame.
void PuffEffect::awake() {
    if (auto* sound = get<AudioSource>()) sound->play();
}

void PuffEffect::start() { startRoutine(fade()); }

Routine PuffEffect::fade() {
    const Vec3 from = gameObject().localScale();
    Renderer* r = get<Renderer>();
    // The increment runs after the wait, so the first pass shows the starting size at full
    // opacity.
    for (float t = 0; t < lifeSeconds; t += engine().time().deltaTime()) {
        const float u = std::clamp(t / lifeSeconds, 0.0f, 1.0f);
        // Halfway, u = 0.5 gives 0.75 of the growth: with growTo 1.8 the factor is already 1.6.
        const float grow = 1 + (growTo - 1) * (1 - (1 - u) * (1 - u));  // fast first, then slow
        gameObject().setLocalScale(Vec3(from.x * grow, from.y * grow, from.z));
        if (r) {
            Color c = r->material().color;
            c.a = 1 - u;
            r->setColor(c);
        }
        co_await nextFrame();
    }
    engine().destroy(&gameObject());
}

SH_REGISTER_COMPONENT(PuffEffect);

}  // namespace sh
