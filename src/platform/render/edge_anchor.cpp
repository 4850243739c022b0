/*
 * Shifts its object along world x by half the extra width the camera shows, adding only the change
 * since the last shift.
 */
#include "platform/render/edge_anchor.h"

#include "platform/core/game_object.h"
#include "platform/render/render.h"

namespace sh {

void EdgeAnchor::fields(FieldVisitor& f) { f("edge", edge); }

void EdgeAnchor::validate(Validation& v) {
    if (edge != "left" && edge != "center" && edge != "right")
        v.fail("edge", "edge is \"" + edge + "\": it is left, center or right");
}

void EdgeAnchor::follow() {
    if (edge == "center") return;
    const Camera* cam = Camera::main(services());
    if (!cam || !cam->orthographic) return;
    // Half the extra width the view shows, on this object's side.
    const float extra = cam->orthographicSize * (cam->viewAspect() - cam->aspect);
    const float want = edge == "left" ? -extra : extra;
    if (want == shift_) return;
    GameObject& o = gameObject();
    Vec3 p = o.position();
    // With orthographicSize 5, aspect 1.6 and a shown aspect of 2.0, extra is 2: a right-hand
    // object moves +2 once, and later calls return early until the view changes.
    p.x += want - shift_;
    o.setPosition(p);
    shift_ = want;
}

SH_REGISTER_COMPONENT(EdgeAnchor);

}  // namespace sh
