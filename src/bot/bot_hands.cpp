#include "bot/bot_hands.h"

#include "platform/engine/engine.h"
#include "platform/render/render.h"

namespace sh::bot {

namespace {
constexpr int kDragFrames = 7;
constexpr int kTapFrames = 3;
constexpr int kCarryFrames = 8;
}  // namespace

void Hands::drag(const Vec3& from, const Vec3& to) {
    kind_ = tapToMove_ ? Kind::Carry : Kind::Drag;
    from_ = from;
    to_ = to;
    frame_ = 0;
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

void Hands::push(Engine& e, InputEvent::Type type, const Vec2& at) {
    InputEvent ev{type, at};
    e.input().push(ev);
    if (ev.type == InputEvent::Type::TouchDown) fingerDown_ = true;
    if (ev.type == InputEvent::Type::TouchUp) fingerDown_ = false;
}

void Hands::step(Engine& e) {
    using T = InputEvent::Type;
    if (kind_ == Kind::None) return;
    Vec2 at;
    if (kind_ == Kind::Carry) return stepCarry(e);
    if (kind_ == Kind::Tap) {
        if (frame_ == 0) push(e, T::TouchDown, screen_);
        if (frame_ == 1) push(e, T::TouchUp, screen_);
        if (++frame_ == kTapFrames) kind_ = Kind::None;
        return;
    }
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
        default:
            break;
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
        case 1:
            push(e, T::TouchUp, Vec2(-1));
            break;
        case 3:
            if (onScreen(e, to_, at)) push(e, T::TouchDown, at);
            break;
        case 4:
            if (fingerDown_) push(e, T::TouchUp, Vec2(-1));
            break;
        default:
            break;
    }
    if (++frame_ == kCarryFrames) kind_ = Kind::None;
}

void Hands::drop(Engine& e) {
    if (fingerDown_) push(e, InputEvent::Type::TouchUp, Vec2(-1));
    kind_ = Kind::None;
}

}  // namespace sh::bot
