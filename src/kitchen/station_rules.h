#pragma once
// The rules every station of the game scene shares (the kitchen, the side
// orders, the candy jar and the customers), kept here once:
//   pickThisFrame      the game-scene pick: the first touch's position while it
//                      moves, else the mouse position in the frame the primary
//                      button goes down; the first object the camera's ray hits
//   isHeld/isReleased  an item is held while the primary button is held; it is
//                      released once the button is up and no touch is active (a
//                      lifted finger reads as released one frame after it ends)
//   pointerPoint       the mouse position on the camera's depth-0 plane, z = -0.5
//                      (the tap hand may hold a carried item still, tap_hand.h)
//   showDropHighlight  a drop target's picture: grey within reach, else white
//   customerToHandTo   who takes an item let go: the last customer, in creation
//                      order, whose close-enough flag is raised and which takes
//                      items now (CustomerController::acceptsItems)
#include "kitchen/tap_hand.h"
#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace sh {

class CustomerController;

// Casts this frame's pick, keeping the result in `hit` and the ray in `ray`. The
// object hit, to be used in this frame only; null when there is no pick this frame
// or it hits nothing (then `hit` holds no object).
GameObject* pickThisFrame(Engine& e, PickHit& hit, Ray& ray);

// Both go through the tap hand (tap_hand.h), which keeps an item held between two taps.
inline bool isHeld(const Input& in) { return TapHand::held(in); }
inline bool isReleased(const Input& in) { return TapHand::released(in); }

// Where a dragged object goes this frame: the pointer point, or where it already
// is when the scene has no camera to read the pointer through.
Vec3 pointerPoint(Engine& e, const GameObject& dragged);

// The picture a drop target shows its highlight on: its own renderer, or, for an
// object that only holds its picture (the grill), the renderer of its first child
// that has one; items laid on the target later come after that child. Null when
// there is nothing to tint, which the targets' load checks refuse.
Renderer* dropTargetPicture(GameObject& target);
// Grey (0.5, 0.5, 0.5, 1) while a held item is within reach of the target, white otherwise.
void showDropHighlight(GameObject* target, bool inReach);

// The customer a released item goes to, or null; `closeEnough` is the flag the
// customers raise for this kind of item.
CustomerController* customerToHandTo(Engine& e, bool CustomerController::*closeEnough);

}  // namespace sh
