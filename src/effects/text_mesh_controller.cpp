/*
 * Shows a text and runs its whole life in one routine, started by start(): growth first, then a
 * timed rise, then removal of the object.
 */
#include "effects/text_mesh_controller.h"

#include "platform/engine/engine.h"
#include "platform/render/render.h"

namespace sh {

namespace {
constexpr float kGrownScale = 2.0f;
constexpr float kGrowStep = 0.045f;
constexpr float kGrowRise = 0.025f;
constexpr float kRiseStep = 0.01f;
constexpr float kRiseTime = 2.0f;

void moveUp(GameObject& o, float dy) {
    Vec3 p = o.position();
    p.y += dy;
    o.setPosition(p);
}
}  // namespace

void TextMeshController::fields(FieldVisitor& f) { f("myText", myText); }

void TextMeshController::validate(Validation& v) {
    if (!gameObject().get<TextMesh>()) v.fail("myText", "the floating text's object needs a TextMesh to show it");
}

void TextMeshController::start() { startRoutine(scaleUp()); }

Routine TextMeshController::scaleUp() {
    if (auto* label = gameObject().get<TextMesh>()) label->setText(myText);
    // Growth goes by frames, not by time: it goes on while the game is paused.
    while (gameObject().localScale().x < kGrownScale) {
        // From scale 1 it takes 23 frames to pass 2.0, which lifts the text by about 0.58 units.
        const Vec3 s = gameObject().localScale();
        gameObject().setLocalScale(Vec3(s.x + kGrowStep, s.y + kGrowStep, s.z));
        moveUp(gameObject(), kGrowRise);
        co_await nextFrame();
    }
    float t = kRiseTime;
    for (;;) {
        // Only the countdown uses game time; the rise is a fixed step per frame, about 1.2 units
        // over 2 s at 60 frames a second.
        t -= engine().time().deltaTime();
        moveUp(gameObject(), kRiseStep);
        if (t <= 0) engine().destroy(&gameObject());
        co_await nextFrame();
        if (t <= 0) co_return;
    }
}

SH_REGISTER_COMPONENT(TextMeshController);

}  // namespace sh
