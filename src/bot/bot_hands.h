#pragma once
// The bot's hands: one finger on the screen, moved as a player moves it. Its
// events go into the engine's input queue a frame at a time, the same queue a
// window and an input script feed, so the game cannot tell the bot from a
// player.
//   drag  down at `from`, two frames later slid halfway, a frame later at `to`,
//         lifted two frames after that, then two frames for the game to see the
//         release: 7 frames in all
//   tap   down and, a frame later, up at one screen point, then a frame's rest
// With "Tap to move" on, a drag is played as two taps instead: one on `from`
// (the item then rides on the hand), one on `to` two frames later, then two
// frames for the game to let it go there: 8 frames in all.
#include "platform/core/types.h"
#include "platform/input/input.h"

namespace sh {
class Engine;
}

namespace sh::bot {

class Hands {
public:
    bool busy() const { return kind_ != Kind::None; }
    // World points on the z = 0 plane the main camera sees (as input scripts give them).
    void drag(const Vec3& from, const Vec3& to);
    // Screen pixels, bottom-left origin.
    void tap(const Vec2& screen);
    // Pushes this frame's events; called once a frame before the frame's input is read.
    void step(Engine& e);
    // Lets go at once (the scene the gesture was for is gone).
    void drop(Engine& e);
    // Carries items by two taps instead of a drag ("Tap to move").
    void setTapToMove(bool on) { tapToMove_ = on; }

private:
    enum class Kind { None, Drag, Tap, Carry };
    void stepCarry(Engine& e);
    void push(Engine& e, InputEvent::Type type, const Vec2& at);
    bool onScreen(Engine& e, const Vec3& world, Vec2& out) const;

    Kind kind_ = Kind::None;
    Vec3 from_{0}, to_{0};
    Vec2 screen_{0};
    int frame_ = 0;
    bool fingerDown_ = false;
    bool tapToMove_ = false;
};

}  // namespace sh::bot
