#pragma once
// A back control for any scene: a touch going down on an object named
// "BackButton" (or the primary mouse button pressed on it) plays the click,
// enlarges the button once and leaves for `backTo` 0.15 s later; the device's
// back key (Escape) leaves at once. The scene must name a scene of the build.
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/physics/physics.h"

namespace sh {

class BackButton : public Component {
    SH_COMPONENT(BackButton)
public:
    std::string backTo;
    ClipRef menuClickSfx;
    // The last pick (the object hit, a handle, and the ray): not scene data.
    PickHit hitInfo;
    Ray ray;

    void fields(FieldVisitor& f) override {
        f("backTo", backTo);
        f("menuClickSfx", menuClickSfx);
    }
    void validate(Validation& v) override;
    void update() override;

    Routine tapManager();
    // x and z grow by 0.25 (z away from zero), y stays; nothing shrinks it back.
    static void makeButtonBigger(GameObject& _objectHit);
    void playSFX(ClipRef _sfx);

    static constexpr float kLeaveDelay = 0.15f;
};

}  // namespace sh
