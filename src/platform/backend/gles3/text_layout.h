#pragma once
// Where the renderer puts a label's glyphs, in one place for the draw code and
// for the checks that every label fits its box.
//
// A UI label (UiText) is laid out at its font size in window pixels, wrapped at
// spaces to its rectangle's width, aligned in the rectangle (left edge, centre,
// right edge) and centred on it vertically. A 3D label (TextMesh) is laid out
// along the camera's right and up, `characterSize` world units a line, scaled
// by its object, around the object's position; it does not wrap.
#include <vector>

#include "platform/backend/gles3/font_atlas.h"
#include "platform/core/types.h"

namespace sh {
class TextMesh;
}

namespace sh::gles3 {

// Layout units to window pixels: origin + p * scale.
struct TextPlacement {
    Vec2 origin;
    float scale = 1;
};

// Fills `out` with the label's glyphs in layout units and says where they go. `rect` is the
// label's rectangle in window pixels (x, y from the bottom-left, width, height).
TextPlacement layoutUiText(const FontAtlas& font, const std::string& text, float fontPx, TextAlign align,
                           const Vec4& rect, std::vector<GlyphQuad>& out);

// Layout units to world points: origin + x * p.x + y * p.y.
struct WorldTextAxes {
    Vec3 origin, x, y;
    Vec3 at(float px, float py) const { return origin + x * px + y * py; }
};

WorldTextAxes worldTextAxes(const FontAtlas& font, const TextMesh& t, const Vec3& cameraRight, const Vec3& cameraUp);

}  // namespace sh::gles3
