/*
 * Works out the scale and the origin, or axes, that carry a font's layout units to window pixels
 * or to world points.
 */
#include "platform/backend/gles3/text_layout.h"

#include "platform/core/game_object.h"
#include "platform/render/render.h"

namespace sh::gles3 {

TextPlacement layoutUiText(const FontAtlas& font, const std::string& text, float fontPx, TextAlign align,
                           const Vec4& rect, std::vector<GlyphQuad>& out) {
    const float s = fontPx / font.lineHeight();
    const float ox = align == TextAlign::Left    ? rect.x
                     : align == TextAlign::Right ? rect.x + rect.z
                                                 : rect.x + rect.z * 0.5f;
    const float oy = rect.y + rect.w * 0.5f;
    // The wrap width goes in as layout units: a 300 pixel rectangle at scale 0.5 wraps at 600. A
    // font size of zero passes 0, which avoids dividing by it.
    font.layout(text, align, out, s > 0 ? rect.z / s : 0);
    return {Vec2(ox, oy), s};
}

WorldTextAxes worldTextAxes(const FontAtlas& font, const TextMesh& t, const Vec3& cameraRight, const Vec3& cameraUp) {
    const GameObject& o = t.gameObject();
    const Vec3 scale = o.lossyScale();
    const float s = t.characterSize / font.lineHeight();
    return {o.position(), cameraRight * (s * scale.x), cameraUp * (s * scale.y)};
}

}  // namespace sh::gles3
