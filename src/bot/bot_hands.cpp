/*
 * Plays touch gestures for the bot by pushing input events into the engine over successive steps.
 * A call such as drag, glide or tap only records the gesture, replacing the one in progress; step
 * then advances it until kind_ returns to None. Drags and taps count calls to step, while glides
 * follow the engine's unscaled clock. World points are projected through the main camera when each
 * event is sent, so a moving camera is followed.
 */
#include "bot/bot_hands.h"

#include "platform/engine/engine.h"
#include "platform/render/render.h"

namespace sh::bot {

namespace {
constexpr int kDragFrames = 7;
constexpr int kTapFrames = 3;
constexpr int kCarryFrames = 8;
// A glide's frame at the 50-per-second step: its hold after the down, and twice it after the up.
constexpr int64_t kFrameUs = 20000;
}  // namespace

// With tapToMove_ set, the same request becomes two taps, one at each end, instead of a held drag.
void Hands::drag(const Vec3& from, const Vec3& to) {
    kind_ = tapToMove_ ? Kind::Carry : Kind::Drag;
    from_ = from;
    to_ = to;
    frame_ = 0;
}

void Hands::glide(const Vec3& from, const Vec3& to, int64_t airUs, int64_t moveUs) {
    kind_ = Kind::Glide;
    glide_ = Glide::Air;
    from_ = from;
    to_ = to;
    // A negative wait becomes none, and the move lasts at least one frame, which also keeps
    // stepGlide from dividing by zero.
    airUs_ = airUs < 0 ? 0 : airUs;
    moveUs_ = moveUs < kFrameUs ? kFrameUs : moveUs;
    startUs_ = -1;
}

void Hands::tap(const Vec2& screen) {
    kind_ = Kind::Tap;
    screen_ = screen;
    frame_ = 0;
}

bool Hands::onScreen(Engine& e, const Vec3& world, Vec2& out) const {
    Camera* cam = Camera::main(e);
    if (!cam) return false;
    out = Vec2(cam->worldToScreenPoint(Vec3(world.x, world.y, 0)));
    return true;
}

// All events go through here so that fingerDown_ matches what the game was sent; drop and
// stepCarry rely on it to decide whether a lift is due.
void Hands::push(Engine& e, InputEvent::Type type, const Vec2& at) {
    InputEvent ev{type, at};
    e.input().push(ev);
    if (ev.type == InputEvent::Type::TouchDown) fingerDown_ = true;
    if (ev.type == InputEvent::Type::TouchUp) fingerDown_ = false;
}

void Hands::step(Engine& e) {
    using T = InputEvent::Type;
    if (kind_ == Kind::None) return;
    if (kind_ == Kind::Glide) return stepGlide(e);
    Vec2 at;
    if (kind_ == Kind::Carry) return stepCarry(e);
    if (kind_ == Kind::Tap) {
        if (frame_ == 0) push(e, T::TouchDown, screen_);
        if (frame_ == 1) push(e, T::TouchUp, screen_);
        // Down on step 0, up on step 1, and step 2 sends nothing before the gesture ends.
        if (++frame_ == kTapFrames) kind_ = Kind::None;
        return;
    }
    // Steps 1, 4 and 6 send nothing: the press is held before the move, the finger rests on the
    // target before it lifts, and the game gets a step after the lift.
    switch (frame_) {
        case 0:
            if (!onScreen(e, from_, at)) {
                kind_ = Kind::None;  // nothing to aim through: no camera in this scene
                return;
            }
            push(e, T::TouchDown, at);
            break;
        case 2:
            if (onScreen(e, (from_ + to_) * 0.5f, at)) push(e, T::TouchMove, at);
            break;
        case 3:
            if (onScreen(e, to_, at)) push(e, T::TouchMove, at);
            break;
        case 5:
            push(e, T::TouchUp, Vec2(-1));  // lifts where the finger is
            break;
        default: break;
    }
    if (++frame_ == kDragFrames) kind_ = Kind::None;
}

// A tap on `from`, a frame for the game to see the lift, a tap on `to`, two frames for it to let go.
void Hands::stepCarry(Engine& e) {
    using T = InputEvent::Type;
    Vec2 at;
    switch (frame_) {
        case 0:
            if (!onScreen(e, from_, at)) {
                kind_ = Kind::None;
                return;
            }
            push(e, T::TouchDown, at);
            break;
        case 1: push(e, T::TouchUp, Vec2(-1)); break;
        case 3:
            if (onScreen(e, to_, at)) push(e, T::TouchDown, at);
            break;
        case 4:
            // If the camera was missing at step 3 there was no second press, so there is nothing
            // to lift.
            if (fingerDown_) push(e, T::TouchUp, Vec2(-1));
            break;
        default: break;
    }
    if (++frame_ == kCarryFrames) kind_ = Kind::None;
}

void Hands::stepGlide(Engine& e) {
    using T = InputEvent::Type;
    const int64_t now = e.time().unscaledMicros();
    // The clock starts at the first step, not at the call to glide; -1 marks it as not started.
    if (startUs_ < 0) startUs_ = now;
    Vec2 at;
    switch (glide_) {
        case Glide::Air:
            if (now - startUs_ < airUs_) return;
            if (!onScreen(e, from_, at)) {
                kind_ = Kind::None;
                return;
            }
            push(e, T::TouchDown, at);
            finger_ = from_;
            // The first move a frame after the hold, a frame's way along the path.
            moveStartUs_ = now + kFrameUs;
            glide_ = Glide::Down;
            return;
        case Glide::Down:
            // With a press at time 0, moveStartUs_ is 20000 and the first move waits until 40000.
            // A 200000 move therefore starts at t = 0.1, not at the point already pressed.
            if (now < moveStartUs_ + kFrameUs) return;
            glide_ = Glide::Moving;
            [[fallthrough]];
        case Glide::Moving: {
            // Minimum jerk: s(t) = 10t^3 - 15t^4 + 6t^5, slow at both ends, fastest halfway.
            float t = static_cast<float>(now - moveStartUs_) / static_cast<float>(moveUs_);
            if (t >= 1.0f) {
                t = 1.0f;
                glide_ = Glide::Up;
            }
            // At t = 0.5 this is 0.125 * (10 - 6) = 0.5, halfway along the path. Since t is capped
            // at 1, the last move lands exactly on to_.
            const float sPath = t * t * t * (10.0f + t * (-15.0f + 6.0f * t));
            finger_ = from_ + (to_ - from_) * sPath;
            if (onScreen(e, finger_, at)) push(e, T::TouchMove, at);
            upUs_ = -1;
            return;
        }
        case Glide::Up:
            // The lift comes on a step after the final move, and the gesture then stays busy for
            // two more frames.
            if (upUs_ < 0) {
                push(e, T::TouchUp, Vec2(-1));
                upUs_ = now;
                return;
            }
            if (now - upUs_ >= 2 * kFrameUs) kind_ = Kind::None;
            return;
    }
}

// Abandons the gesture but lifts a pressed finger first, so the game is not left with a touch that
// never ends.
void Hands::drop(Engine& e) {
    if (fingerDown_) push(e, InputEvent::Type::TouchUp, Vec2(-1));
    kind_ = Kind::None;
}

}  // namespace sh::bot
