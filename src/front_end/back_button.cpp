/*
 * Leaves the scene for backTo on a touch or the Escape key. update() starts a tapManager() every
 * frame, and that routine ends at once unless a touch has just gone down on the button; otherwise
 * it gives its feedback, waits and loads.
 */
#include "front_end/back_button.h"

#include "front_end/tap_input.h"
#include "platform/audio/audio.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"

namespace sh {

void BackButton::validate(Validation& v) {
    // Returns here so that an empty name is reported once and not looked up in the build as well.
    if (backTo.empty()) return v.fail("backTo", "a back button needs the name of the scene it goes back to");
    if (!engine().scenes().inBuild(backTo))
        v.fail("backTo", "\"" + backTo + "\" names no scene in the build (data/build.json \"scenes\")");
}

void BackButton::update() {
    startRoutine(tapManager());
    if (engine().input().keyWentDown(Key::Escape)) engine().scenes().load(backTo);
}

Routine BackButton::tapManager() {
    {
        Vec2 point;
        if (!tapPoint(engine().input(), TapMoment::TouchDown, point)) co_return;
        // The pointer is not kept across the wait below.
        GameObject* hit = engine().physics().pick(point, hitInfo, &ray) ? hitInfo.object.get() : nullptr;
        if (!hit || hit->name() != "BackButton") co_return;
        playSFX(menuClickSfx);
        makeButtonBigger(*hit);
    }
    co_await seconds(kLeaveDelay);
    engine().scenes().load(backTo);
}

void BackButton::makeButtonBigger(GameObject& _objectHit) {
    const Vec3 s = _objectHit.localScale();
    // The sign keeps a mirrored button growing: z of -1 becomes -1.25, where a plain addition
    // would give -0.75.
    const float zSign = s.z < 0 ? -1.0f : 1.0f;
    _objectHit.setLocalScale(s + Vec3(0.25f, 0, 0.25f * zSign));
}

void BackButton::playSFX(ClipRef _sfx) { playIfIdle(get<AudioSource>(), _sfx); }

SH_REGISTER_COMPONENT(BackButton);

}  // namespace sh
