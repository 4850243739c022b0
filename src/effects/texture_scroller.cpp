/*
 * Advances offset in lateUpdate() and writes it to the material's vertical texture offset,
 * starting from the value the field holds.
 */
#include "effects/texture_scroller.h"

#include "platform/engine/engine.h"
#include "platform/render/render.h"

namespace sh {

void TextureScroller::fields(FieldVisitor& f) {
    f("offset", offset);
    f("damper", damper);
}

void TextureScroller::validate(Validation& v) {
    if (!gameObject().get<Renderer>()) v.fail("damper", "the scroller needs a Renderer on its object");
}

void TextureScroller::lateUpdate() {
    // A damper of 5 adds about 0.083 per frame at 60 frames a second.
    offset += damper * engine().time().deltaTime();
    if (Renderer* r = get<Renderer>()) r->setTextureOffset(Vec2(0, offset));
}

SH_REGISTER_COMPONENT(TextureScroller);

}  // namespace sh
