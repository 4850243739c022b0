#include "platform/input/input.h"

namespace sh {

namespace {

bool isPointer(InputEvent::Type t) {
    using T = InputEvent::Type;
    return t == T::TouchDown || t == T::TouchMove || t == T::TouchUp || t == T::TouchCancel || t == T::MouseDown ||
           t == T::MouseMove || t == T::MouseUp;
}

}  // namespace

void Input::beginFrame() {
    wentDown_ = wentUp_ = false;
    focusLost_ = focusGained_ = false;
    lastFocus_.reset();
    keyDown_.fill(false);
    keyUp_.fill(false);
    FrameSteps steps;
    // A touch that ended last frame is gone now: this frame shows its release.
    steps.liftShownLastFrame = touchActive_ && !fingerDown_;
    if (!fingerDown_) touchActive_ = false;
    if (touchActive_) phase_ = TouchPhase::Stationary;

    // Once one pointer event waits, every later one waits behind it: their order holds.
    // Keys and focus changes are never held back.
    bool waiting = false;
    waiting_.clear();
    for (const InputEvent& e : queue_) {
        if (isPointer(e.type)) {
            waiting = waiting || hidesAStepNotYetSeen(e, steps);
            if (waiting) {
                waiting_.push_back(e);
                continue;
            }
        }
        apply(e, steps);
    }
    queue_.swap(waiting_);  // the events that wait come first; next frame's pushes follow them
    if (steps.cancelled)
        phase_ = TouchPhase::Cancelled;
    else if (steps.ended)
        phase_ = TouchPhase::Ended;
    else if (steps.began)
        phase_ = TouchPhase::Began;
    else if (steps.moved)
        phase_ = TouchPhase::Moved;
}

bool Input::hidesAStepNotYetSeen(const InputEvent& e, const FrameSteps& s) const {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::TouchDown:  // the release of the touch before it
            return !fingerDown_ && (s.ended || s.cancelled || s.liftShownLastFrame);
        case T::TouchMove:  // the point where the touch began
            return fingerDown_ && s.began && e.position != touchPos_;
        case T::TouchUp:
        case T::TouchCancel:  // the last point the finger was held at
            return fingerDown_ && s.moved;
        case T::MouseDown: return s.mouseUp;
        case T::MouseMove: return held_ && s.mouseDown && e.position != mousePos_;
        case T::MouseUp: return held_ && s.mouseMovedHeld;
        default: return false;
    }
}

void Input::apply(const InputEvent& e, FrameSteps& s) {
    using T = InputEvent::Type;
    switch (e.type) {
        case T::TouchDown:
            if (fingerDown_) break;  // one finger is followed; a second down adds nothing
            fingerDown_ = touchActive_ = true;
            s.began = true;
            touchPos_ = mousePos_ = e.position;
            held_ = wentDown_ = true;
            break;
        case T::TouchMove:
            if (!fingerDown_) break;
            if (e.position != touchPos_) s.moved = true;
            touchPos_ = mousePos_ = e.position;
            break;
        case T::TouchUp:
        case T::TouchCancel:
            if (!fingerDown_) break;
            fingerDown_ = false;
            (e.type == T::TouchUp ? s.ended : s.cancelled) = true;
            touchPos_ = mousePos_ = e.position == Vec2(-1) ? touchPos_ : e.position;
            held_ = false;
            wentUp_ = true;
            break;
        case T::MouseDown:
            held_ = wentDown_ = true;
            s.mouseDown = true;
            mousePos_ = e.position;
            break;
        case T::MouseMove:
            if (held_ && e.position != mousePos_) s.mouseMovedHeld = true;
            mousePos_ = e.position;
            break;
        case T::MouseUp:
            held_ = false;
            wentUp_ = true;
            s.mouseUp = true;
            mousePos_ = e.position;
            break;
        case T::KeyDown:
            keyDown_[static_cast<int>(e.key)] = true;
            keyHeld_[static_cast<int>(e.key)] = true;
            break;
        case T::KeyUp:
            // The release of a press the game never saw is not reported either.
            if (!keySwallowed_[static_cast<int>(e.key)]) keyUp_[static_cast<int>(e.key)] = true;
            keySwallowed_[static_cast<int>(e.key)] = false;
            keyHeld_[static_cast<int>(e.key)] = false;
            break;
        case T::FocusLost:
            focusLost_ = true;
            lastFocus_ = e.type;
            break;
        case T::FocusGained:
            focusGained_ = true;
            lastFocus_ = e.type;
            break;
    }
}

void Input::swallowKeys() {
    keyDown_.fill(false);
    keyUp_.fill(false);
    // Held keys stay held, but their next release is muted. If P goes down in an unseen frame, its
    // later KeyUp clears the mark without setting keyUp_, and the following press reports
    // normally.
    for (size_t k = 0; k < keyHeld_.size(); ++k)
        if (keyHeld_[k]) keySwallowed_[k] = true;
}

void Input::holdFocus() {
    // Replaced only when this frame had a focus change, so the latest one survives a run of unseen
    // frames.
    if (lastFocus_) heldFocus_ = lastFocus_;
    focusLost_ = focusGained_ = false;
}

void Input::releaseHeldFocus() {
    if (!heldFocus_) return;
    InputEvent e{*heldFocus_};
    // It goes in front because it is older than anything queued: a held FocusLost followed by a
    // queued FocusGained leaves FocusGained as the last change.
    queue_.insert(queue_.begin(), e);
    heldFocus_.reset();
}

}  // namespace sh
