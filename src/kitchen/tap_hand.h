#pragma once
// "Tap to move" (stored "tapToMove"): play without dragging. A tap on a
// dispenser or an item picks it up and it rides on the hand; the next tap puts
// it down where it lands, with every rule of a release at that point; a tap
// where it would land nowhere puts it back. Dragging works as ever.
//
// It works on the input the kitchen reads (station_rules.h), once a frame as
// the frame begins, so that every station sees the same thing whatever its
// order. A press that lifts within a few pixels of where it went down is a tap:
//   free      the input as it is; a tap that leaves something in hand makes the
//             hand carry it
//   carrying  held, with no pick; the item follows the pointer (the mouse
//             hovering, or the finger while it is down); a press that lifts
//             ends the carry
//   letting   the frame after that lift: released, at the lift point (the
//             customers and targets have measured the item there in the lift
//             frame); putsBack() tells a tap from a drag
// A press on a button while carrying (the pause button, the guide's Skip, the UI
// or an ad card over the diner, anything while the game is paused) is the
// button's alone: it does what the button does and the item stays on the hand,
// as it was and where it was, for the next tap in the diner.
// The component shows the hand over what it carries; with it absent from a
// scene, or the setting off, the input goes through untouched.
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class Engine;
class Input;

class TapHand : public Component {
    SH_COMPONENT(TapHand)
public:
    Vec3 handOffset{0.25f, 0.8f, -0.2f};  // where the hand's picture sits from the pointer (just above it)

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void awake() override;
    void update() override;
    void onDestroy() override;

    // The kitchen's view of this frame's input (the real input while the hand is off).
    static bool held(const Input& in);
    static bool released(const Input& in);
    static bool pickPoint(const Input& in, Vec2& out);
    // The screen point a held item follows: the mouse position, but where the carried item was
    // while a button is pressed or the game is paused.
    static Vec2 pointer(const Input& in);
    // True in the frame a carried item is let go by a tap (not a drag): where the
    // release lands nowhere, the item goes back to where it came from.
    static bool putsBack();
    static bool carrying();
    static bool on() { return on_; }
    // The step the engine runs as each frame begins.
    static void beginFrame(Engine& e);

private:
    enum class State { Free, Carrying, Letting };
    enum class Force { None, Held, Released };  // what the kitchen is told this frame
    static bool on_;
    static State state_;
    static Force force_;
    static bool pressing_, forButton_, still_, letByTap_, putsBack_;
    static Vec2 pressAt_, carryAt_, leftAt_;
    static float travel_;
    static void reset();
};

}  // namespace sh
