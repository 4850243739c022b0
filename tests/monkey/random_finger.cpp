/*
 * Turns a seeded generator into input events, one gesture after another. When left_ has run out,
 * play() has begin() draw a gesture, its two points and its length in frames; then it queues the
 * current frame's events on the engine's input. down_ remembers a finger or key that still needs
 * its release. setEngine() must come before play(), because e_ starts null and the points come
 * from that engine's screen and world.
 */
#include "random_finger.h"

#include "platform/core/screen.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace sh::monkey {

void RandomFinger::push(InputEvent::Type t, Vec2 p, Key k) { e_->input().push({t, p, k}); }

Vec2 RandomFinger::somewhere() {
    const Screen& s = e_->screen();
    return Vec2(unit() * static_cast<float>(s.width()), unit() * static_cast<float>(s.height()));
}

// Collects at most one screen point per active object, from its first component that has an anchor
// or is a collider, and picks one evenly. Without a main camera a collider cannot be projected, so
// only anchors count.
Vec2 RandomFinger::somethingTouchable() {
    touchable_.clear();
    Camera* cam = Camera::main(*e_);
    e_->world().forEach([&](GameObject& o) {
        if (!o.activeInHierarchy() || o.destroyed()) return;
        for (auto& c : o.components()) {
            Vec2 a;
            if (c->screenAnchor(a)) {
                touchable_.push_back(a);
                return;
            }
            if (cam && dynamic_cast<Collider*>(c.get())) {
                touchable_.push_back(Vec2(cam->worldToScreenPoint(o.position())));
                return;
            }
        }
    });
    // With an empty list the index range below would be 0 to -1, which the distribution does not
    // allow.
    if (touchable_.empty()) return somewhere();
    const Vec2 p = touchable_[between(0, static_cast<int>(touchable_.size()) - 1)];
    return p + Vec2(between(-12, 12), between(-12, 12));
}

void RandomFinger::begin() {
    const float r = unit();
    // The limits are cumulative: a tap gets 0.45 - 0.18 = 27% of the draws, and r = 0.5 gives a
    // drag.
    g_ = r < 0.18f   ? Gesture::Rest
         : r < 0.45f ? Gesture::Tap
         : r < 0.75f ? Gesture::Drag
         : r < 0.85f ? Gesture::Hold
         : r < 0.96f ? Gesture::Burst
                     : Gesture::Key;
    ++counts_[static_cast<int>(g_)];
    at_ = unit() < 0.8f ? somethingTouchable() : somewhere();
    to_ = unit() < 0.8f ? somethingTouchable() : somewhere();
    switch (g_) {
        case Gesture::Rest: left_ = between(1, 40); break;
        case Gesture::Tap: left_ = between(1, 4); break;
        case Gesture::Drag: left_ = between(3, 40); break;
        case Gesture::Hold: left_ = between(40, 250); break;
        case Gesture::Burst: left_ = 1; break;
        case Gesture::Key: {
            const Key keys[] = {Key::P, Key::R, Key::Escape};
            key_ = keys[between(0, 2)];
            left_ = between(1, 3);
            break;
        }
    }
}

// Every gesture ends with the finger up and the key released, so each one starts clean.
void RandomFinger::play() {
    if (left_ <= 0) begin();
    const bool first = !down_ && g_ != Gesture::Rest && g_ != Gesture::Key;
    switch (g_) {
        case Gesture::Rest: break;
        case Gesture::Tap:
        case Gesture::Hold:
            if (first)
                push(InputEvent::Type::TouchDown, at_), down_ = true;
            else if (g_ == Gesture::Hold && unit() < 0.1f)
                push(InputEvent::Type::TouchMove, at_ + Vec2(between(-3, 3), between(-3, 3)));
            break;
        case Gesture::Drag:
            if (first) {
                push(InputEvent::Type::TouchDown, at_), down_ = true;
            } else {
                // Dividing what is left of the way by the frames left gives equal steps that end
                // exactly on to_. With 3 frames, the first presses, the second (left_ 2) goes half
                // the way, and the third (left_ 1) goes the rest.
                at_ += (to_ - at_) / static_cast<float>(left_);
                push(InputEvent::Type::TouchMove, at_);
            }
            break;
        case Gesture::Burst: {
            // Several events in one frame, each a sequence a real finger can make.
            const int kind = between(0, 3);
            if (kind == 0) push(InputEvent::Type::TouchDown, at_), push(InputEvent::Type::TouchUp, at_);
            if (kind == 1) push(InputEvent::Type::TouchDown, at_), push(InputEvent::Type::TouchMove, to_);
            if (kind == 2)
                push(InputEvent::Type::TouchDown, at_), push(InputEvent::Type::TouchMove, to_),
                    push(InputEvent::Type::TouchUp, to_);
            if (kind == 3)
                push(InputEvent::Type::TouchDown, at_), push(InputEvent::Type::TouchUp, at_),
                    push(InputEvent::Type::TouchDown, to_);
            down_ = kind == 1 || kind == 3;
            // Kinds 1 and 3 leave the finger down at to_, so the gesture carries on as a drag from
            // there. down_ is already true, so the next frame moves instead of pressing again.
            if (down_) g_ = Gesture::Drag, left_ = between(2, 20), at_ = to_, to_ = somethingTouchable();
            return;
        }
        case Gesture::Key:
            if (!down_) push(InputEvent::Type::KeyDown, Vec2(0), key_), down_ = true;
            break;
    }
    // A one-frame tap reaches the release below at once, so its down and up fall in the same
    // frame.
    if (--left_ > 0) return;
    if (down_) {
        if (g_ == Gesture::Key)
            push(InputEvent::Type::KeyUp, Vec2(0), key_);
        else
            push(InputEvent::Type::TouchUp, at_);
    }
    down_ = false;
}

std::string RandomFinger::summary() const {
    // The indexes follow the order of Gesture; index 0, the rests, is left out.
    return std::to_string(counts_[1]) + " taps, " + std::to_string(counts_[2]) + " drags, " +
           std::to_string(counts_[3]) + " holds, " + std::to_string(counts_[4]) + " bursts, " +
           std::to_string(counts_[5]) + " keys";
}

}  // namespace sh::monkey
