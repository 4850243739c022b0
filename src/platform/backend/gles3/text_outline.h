#pragma once
// The outline every label is drawn with, so it reads over any background: the
// glyphs are first drawn in the outline colour, moved by the outline's width
// in eight directions, then in their own colour on top. The outline is black
// or white, whichever stands further from the text's colour in contrast
// (relative luminance, as the web's contrast guidelines measure it); any
// colour reaches at least 4.58:1 against one of them.
#include "platform/core/types.h"

namespace sh::gles3 {

// Relative luminance of a colour given in sRGB, 0 (black) to 1 (white).
float relativeLuminance(const Color& c);
// Contrast ratio of two luminances, 1 to 21.
float contrastRatio(float a, float b);

// Black or white, with the text's own alpha (a fading label fades its outline).
Color outlineColor(const Color& text);

// The outline's width in pixels for a line `linePx` pixels tall.
float outlineWidthPx(float linePx);

// The widest outline outlineWidthPx gives, and a label's damage rectangle grown by it (and a
// pixel of the glyphs' soft edge), so a frame that redraws only what changed redraws it whole.
inline constexpr int kMaxOutlinePx = 4;
template <typename Rect>
Rect grownByOutline(Rect r) {
    if (r.w <= 0 || r.h <= 0) return r;
    constexpr int grow = kMaxOutlinePx + 1;
    return {r.x - grow, r.y - grow, r.w + 2 * grow, r.h + 2 * grow};
}

// The eight directions the glyphs are moved by (unit length in x and y).
inline constexpr float kOutlineDirections[8][2] = {{1, 0},  {0.7071f, 0.7071f},   {0, 1},  {-0.7071f, 0.7071f},
                                                   {-1, 0}, {-0.7071f, -0.7071f}, {0, -1}, {0.7071f, -0.7071f}};

}  // namespace sh::gles3
