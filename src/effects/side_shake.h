#pragma once
// A short shake sideways, the game's "no" to a tap it refuses (a locked level,
// an item the wallet cannot pay for): 0.4 s of game time, four swings about
// the resting place, then back at rest. `apply(dx)` puts the thing shaken dx
// from its resting place and returns false once it is gone. `running` is the
// owner's flag: a second tap during a shake must not move the resting place,
// so it starts no second shake.
#include <cmath>

#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/engine/engine.h"

namespace sh {

inline constexpr float kShakeSeconds = 0.4f;
inline constexpr float kShakeTurns = 4;

inline float shakeOffset(float t, float width) {
    return width * std::sin(2 * 3.14159265f * kShakeTurns * t / kShakeSeconds);
}

template <class Apply>
Routine sideShake(const Component& owner, bool& running, float width, Apply apply) {
    if (running) co_return;
    running = true;
    for (float t = 0; t < kShakeSeconds; t += owner.engine().time().deltaTime()) {
        if (!apply(shakeOffset(t, width))) {
            running = false;
            co_return;
        }
        co_await owner.nextFrame();
    }
    apply(0.0f);
    running = false;
}

}  // namespace sh
