#pragma once
// The finger as the kitchen reads it: the game-scene pick, the pointer point
// that dragged things follow, and the released state.
//   pickUnderFinger  the first touch's position while it moves, else the mouse
//                    position in the frame the button went down; the first
//                    object the camera's ray hits there, or null
//   pointerPoint     the mouse position on the camera's depth-0 plane, z = -0.5
//   isReleased       no touch is active and the primary button is not held
//   dropTargetPicture / showDropHighlight
//                    where a drop target greys while an item is within reach
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace sh {

// Where the pick of this frame looks; false when there is no pick in this frame.
inline bool kitchenPickPoint(const Input& in, Vec2& out) {
    if (in.touchCount() > 0 && in.touchPhase() == TouchPhase::Moved) {
        out = in.touchPosition();
        return true;
    }
    if (in.mouseWentDown()) {
        out = in.mousePosition();
        return true;
    }
    return false;
}

// Casts the pick of this frame into ray/hit; the object hit, or null.
inline GameObject* pickUnderFinger(Engine& e, Ray& ray, RaycastHit& hit) {
    Vec2 screen;
    if (!kitchenPickPoint(e.input(), screen)) return nullptr;
    hit = RaycastHit{};
    if (!e.physics().pick(screen, hit, &ray)) return nullptr;
    return hit.object;
}

inline Vec3 pointerPoint(Engine& e) {
    Camera* cam = Camera::main(e);
    if (!cam) return Vec3(0, 0, -0.5f);
    const Vec2 m = e.input().mousePosition();
    Vec3 p = cam->screenToWorldPoint(Vec3(m.x, m.y, 0));
    p.z = -0.5f;
    return p;
}

inline bool isReleased(const Input& in) { return in.touchCount() == 0 && !in.mouseHeld(); }

// The picture a drop target shows its highlight on: its own renderer, or, for an
// object that only holds its picture (the grill), the renderer of its first child
// that has one; items laid on the target later come after that child. Null when
// there is nothing to tint, which the targets' load checks refuse.
inline Renderer* dropTargetPicture(GameObject& target) {
    if (Renderer* own = target.get<Renderer>()) return own;
    for (const ObjRef& child : target.children())
        if (GameObject* c = child.get())
            if (Renderer* r = c->get<Renderer>()) return r;
    return nullptr;
}

// Grey while a held item is within reach of the target, white otherwise.
inline void showDropHighlight(GameObject* target, bool inReach) {
    if (Renderer* r = target ? dropTargetPicture(*target) : nullptr)
        r->setColor(inReach ? Color{0.5f, 0.5f, 0.5f, 1} : Color{1, 1, 1, 1});
}

}  // namespace sh
