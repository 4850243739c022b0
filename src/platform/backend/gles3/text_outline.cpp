#include "platform/backend/gles3/text_outline.h"

#include <algorithm>
#include <cmath>

namespace sh::gles3 {

namespace {

float linear(float channel) {
    const float c = std::clamp(channel, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

}  // namespace

float relativeLuminance(const Color& c) {
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

float contrastRatio(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

Color outlineColor(const Color& text) {
    const float l = relativeLuminance(text);
    return contrastRatio(l, 0) >= contrastRatio(l, 1) ? Color{0, 0, 0, text.a} : Color{1, 1, 1, text.a};
}

// An eighth of the line or so, never thinner than two and a half pixels (thinner reads as a blur at
// small sizes) and never thicker than four (it would fill the counters of large letters).
float outlineWidthPx(float linePx) { return std::clamp(linePx * 0.12f, 2.5f, 4.0f); }

}  // namespace sh::gles3
