#pragma once
// Pointer rules shared by the side-order stations and the candy jar.
//   pick point: the first touch while it moves, else the mouse position in the
//               frame the primary button goes down; otherwise no pick this frame
//   held:       the primary mouse button is held
//   released:   the button is not held and no touch is active (so a lifted
//               finger reads as released one frame after it ends)
//   world point: the camera's reading of the mouse position at depth 0, put at
//               z = -0.5 so a dragged item floats in front of the counter
#include <string>

#include "kitchen/kitchen_input.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace sh::side {

// The pick point, the held and released states and the pointer point are the
// kitchen's own rules (kitchen/kitchen_input.h): one finger, one set of rules.
inline bool pointerHeld(const Input& in) { return in.mouseHeld(); }
inline bool pointerReleased(const Input& in) { return isReleased(in); }

// The last pick result, kept as a handle so nothing points at a destroyed object.
struct PickHit {
    ObjRef object;
    Vec3 point{0};
    float distance = 0;
};

// Casts this frame's pick ray; false when there is no pick point or nothing is hit.
inline bool pickThisFrame(Engine& e, PickHit& hitInfo, Ray& ray, GameObject*& hitObject) {
    hitObject = nullptr;
    Vec2 screen;
    if (!kitchenPickPoint(e.input(), screen)) return false;
    RaycastHit hit;
    const bool any = e.physics().pick(screen, hit, &ray) && hit.object != nullptr;
    hitInfo = PickHit{any ? hit.object->ref() : ObjRef(), hit.point, hit.distance};
    hitObject = any ? hit.object : nullptr;
    return any;
}

// Whether a template's root carries a component of the given type.
inline bool templateHas(const Template& t, const std::string& type) {
    if (!t.root.contains("components") || !t.root["components"].is_array()) return false;
    for (const auto& c : t.root["components"])
        if (c.is_object() && c.value("type", std::string()) == type) return true;
    return false;
}

// The number of entries of a list field of a template's component (0 when absent).
inline size_t templateListSize(const Template& t, const std::string& type, const std::string& field) {
    if (!t.root.contains("components") || !t.root["components"].is_array()) return 0;
    for (const auto& c : t.root["components"]) {
        if (!c.is_object() || c.value("type", std::string()) != type || !c.contains("fields")) continue;
        const auto& f = c["fields"];
        if (f.is_object() && f.contains(field) && f[field].is_array()) return f[field].size();
    }
    return 0;
}

// The pointer's world point at the drag depth; `fallback` when the scene has no camera.
inline Vec3 pointerWorldPoint(Engine& e, const Vec3& fallback) { return Camera::main(e) ? pointerPoint(e) : fallback; }

// The last object tagged "customer", in creation order, whose flag is raised and which
// takes items now (a flag raised last frame may belong to one that has begun to leave).
template <class Customer>
Customer* lastCloseCustomer(Engine& e, bool Customer::*flag) {
    Customer* chosen = nullptr;
    for (GameObject* o : e.findAllWithTag("customer"))
        if (Customer* c = o->get<Customer>(); c && c->*flag && c->acceptsItems()) chosen = c;
    return chosen;
}

}  // namespace sh::side
