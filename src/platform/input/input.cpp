/*
 * Turns queued input events into the state the game reads for one frame. beginFrame clears the
 * one-frame flags, replays the queue in order and then settles on a single touch phase. For frames
 * the game does not see, swallowKeys and holdFocus run after beginFrame, and releaseHeldFocus puts
 * the saved focus change back before a later one.
 */
#include "platform/input/input.h"

namespace sh {

void Input::beginFrame() {
    wentDown_ = wentUp_ = false;
    focusLost_ = focusGained_ = false;
    lastFocus_.reset();
    keyDown_.fill(false);
    keyUp_.fill(false);
    // A touch that ended last frame is gone now.
    if (!fingerDown_) touchActive_ = false;
    // The default for a touch without news; the flags gathered below may replace it.
    if (touchActive_) phase_ = TouchPhase::Stationary;

    bool began = false, moved = false, ended = false, cancelled = false;
    for (const InputEvent& e : queue_) {
        using T = InputEvent::Type;
        switch (e.type) {
            case T::TouchDown:
                if (fingerDown_) break;  // one finger is followed; a second down adds nothing
                fingerDown_ = touchActive_ = true;
                // A new touch after one that ended in this frame is the first touch now.
                began = true;
                // Without this, a finger lifting and landing again within one frame would report
                // Ended while it is on the screen.
                moved = ended = cancelled = false;
                touchPos_ = mousePos_ = e.position;
                held_ = wentDown_ = true;
                break;
            case T::TouchMove:
                if (!fingerDown_) break;
                if (e.position != touchPos_) moved = true;
                touchPos_ = mousePos_ = e.position;
                break;
            case T::TouchUp:
            case T::TouchCancel:
                if (!fingerDown_) break;
                fingerDown_ = false;
                (e.type == T::TouchUp ? ended : cancelled) = true;
                // A position of (-1, -1) means the event brought none, so the last known one
                // stays.
                touchPos_ = mousePos_ = e.position == Vec2(-1) ? touchPos_ : e.position;
                held_ = false;
                wentUp_ = true;
                break;
            case T::MouseDown:
                held_ = wentDown_ = true;
                mousePos_ = e.position;
                break;
            case T::MouseMove:
                mousePos_ = e.position;
                break;
            case T::MouseUp:
                held_ = false;
                wentUp_ = true;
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
                // Both flags can be set in one frame; this remembers which change came last.
                lastFocus_ = e.type;
                break;
            case T::FocusGained:
                focusGained_ = true;
                lastFocus_ = e.type;
                break;
        }
    }
    queue_.clear();
    // An end outranks a beginning: a tap that starts and finishes within one frame reads as Ended,
    // with wentDown_ and wentUp_ both true. touchActive_ stays set until the next beginFrame, so
    // the tap is still seen.
    if (cancelled)
        phase_ = TouchPhase::Cancelled;
    else if (ended)
        phase_ = TouchPhase::Ended;
    else if (began)
        phase_ = TouchPhase::Began;
    else if (moved)
        phase_ = TouchPhase::Moved;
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
