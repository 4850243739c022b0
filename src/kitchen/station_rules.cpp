#include "kitchen/station_rules.h"

#include "customers/customer_controller.h"

namespace sh {

namespace {

// Where this frame's pick looks; false when there is no pick in this frame.
bool pickPoint(const Input& in, Vec2& out) { return TapHand::pickPoint(in, out); }

}  // namespace

GameObject* pickThisFrame(Engine& e, PickHit& hit, Ray& ray) {
    Vec2 screen;
    if (!pickPoint(e.input(), screen)) return nullptr;
    return e.physics().pick(screen, hit, &ray) ? hit.object.get() : nullptr;
}

Vec3 pointerPoint(Engine& e, const GameObject& dragged) {
    Camera* cam = Camera::main(e);
    if (!cam) return dragged.position();
    const Vec2 m = TapHand::pointer(e.input());
    Vec3 p = cam->screenToWorldPoint(Vec3(m.x, m.y, 0));
    p.z = -0.5f;
    return p;
}

Renderer* dropTargetPicture(GameObject& target) {
    if (Renderer* own = target.get<Renderer>()) return own;
    for (const ObjRef& child : target.children())
        if (GameObject* c = child.get())
            if (Renderer* r = c->get<Renderer>()) return r;
    return nullptr;
}

void showDropHighlight(GameObject* target, bool inReach) {
    if (Renderer* r = target ? dropTargetPicture(*target) : nullptr)
        r->setColor(inReach ? Color{0.5f, 0.5f, 0.5f, 1} : Color{1, 1, 1, 1});
}

// The flag is passed as a pointer to member, so one search serves different kinds of item.
CustomerController* customerToHandTo(Engine& e, bool CustomerController::*closeEnough) {
    CustomerController* chosen = nullptr;
    // A flag raised last frame may belong to a customer that has begun to leave since.
    e.world().forEachWithTag("customer", [&](GameObject& o) {
        // Later matches overwrite earlier ones, which makes the last customer visited win.
        if (auto* c = o.get<CustomerController>(); c && c->*closeEnough && c->acceptsItems()) chosen = c;
    });
    return chosen;
}

}  // namespace sh
