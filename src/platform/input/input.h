#pragma once
// Input state as the game reads it each frame. Events reach the engine as a
// queue (a window backend and an input script feed it the same way) and are
// applied at the start of the frame they belong to.
//
// Positions are screen pixels with the origin at the bottom-left corner.
// The first finger is reported as touch 0 and also as the primary mouse
// button and the mouse position, as on a phone. A touch still counts in the
// frame in which it ends (its phase is Ended), so "no touch and button up" is
// seen one frame after a finger lifts. With a mouse alone there are no touches.
//
// The game sees every step of a press: where it went down, where it moved and
// where it lifted, and the release before the next press. So events that
// would hide a step within one frame wait for the next frame (with every
// pointer event behind them): a move that follows a down of this frame (the
// game picks where a touch began), a lift that follows a move of this frame
// (an item is let go where the finger was last held), and a down that follows
// a lift of this frame or of the frame before (the previous item is released
// first). A down and an up with no move between them still show in one frame.
// Keys and focus changes are never held back.
//
// The backends also report the app losing focus (hidden, minimised, another
// window or tab in front) and regaining it: FocusLost / FocusGained, seen as
// focusLost() / focusGained() in the frame they arrive.
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/types.h"

namespace sh {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };
enum class Key { P, R, Escape, Count };

struct InputEvent {
    enum class Type {
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        MouseDown,
        MouseMove,
        MouseUp,
        KeyDown,
        KeyUp,
        FocusLost,
        FocusGained
    };
    Type type;
    Vec2 position{0};
    Key key = Key::P;
};

class Input {
public:
    void push(const InputEvent& e) {
        queue_.push_back(e);
        if (tap_) tap_(e);
    }
    // Sees every event pushed, as it is pushed (a recording of the session takes them here).
    void setTap(std::function<void(const InputEvent&)> fn) { tap_ = std::move(fn); }
    // Applies the queued events: the state of the frame that starts now.
    void beginFrame();

    int touchCount() const { return touchActive_ ? 1 : 0; }
    TouchPhase touchPhase() const { return phase_; }
    Vec2 touchPosition() const { return touchPos_; }

    bool mouseHeld() const { return held_; }
    bool mouseWentDown() const { return wentDown_; }
    bool mouseWentUp() const { return wentUp_; }
    Vec2 mousePosition() const { return mousePos_; }

    bool keyWentDown(Key k) const { return keyDown_[static_cast<int>(k)]; }
    bool keyWentUp(Key k) const { return keyUp_[static_cast<int>(k)]; }
    bool keyHeld(Key k) const { return keyHeld_[static_cast<int>(k)]; }

    bool fingerDown() const { return fingerDown_; }

    // True in the frame the platform reported the app losing / regaining focus.
    bool focusLost() const { return focusLost_; }
    bool focusGained() const { return focusGained_; }

    // For frames the game does not see (the engine suspended): this frame's key presses
    // and releases are taken away, and so is the release of every key held now.
    void swallowKeys();
    // Keeps this frame's last focus change for the next frame the game sees...
    void holdFocus();
    // ...which gets it at the front of its queue (call before beginFrame).
    void releaseHeldFocus();

private:
    // What the events applied so far in this frame have shown.
    struct FrameSteps {
        bool began = false, moved = false, ended = false, cancelled = false;
        bool liftShownLastFrame = false;
        bool mouseDown = false, mouseMovedHeld = false, mouseUp = false;
    };
    bool hidesAStepNotYetSeen(const InputEvent& e, const FrameSteps& s) const;
    void apply(const InputEvent& e, FrameSteps& s);

    std::vector<InputEvent> queue_;
    std::function<void(const InputEvent&)> tap_;
    std::vector<InputEvent> waiting_;  // kept for its room: the frame loop allocates nothing
    bool fingerDown_ = false;          // a finger is on the screen after this frame's events
    bool touchActive_ = false;
    TouchPhase phase_ = TouchPhase::Stationary;
    Vec2 touchPos_{0};
    bool held_ = false, wentDown_ = false, wentUp_ = false;
    Vec2 mousePos_{0};
    bool focusLost_ = false, focusGained_ = false;
    std::optional<InputEvent::Type> lastFocus_, heldFocus_;
    std::array<bool, static_cast<int>(Key::Count)> keySwallowed_{};
    std::array<bool, static_cast<int>(Key::Count)> keyDown_{}, keyUp_{}, keyHeld_{};
};

}  // namespace sh
