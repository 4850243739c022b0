// The UI part of the frame: every element of the draw list, bottom first, in
// window pixels; labels wrap to their rectangles (text_layout.h) and are outlined (text_outline.h). Buttons show their state: dimmed while not interactable,
// darker while pressed. A slider is its track with the knob at its value.
#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/backend/gles3/font_atlas.h"
#include "platform/backend/gles3/gl_geometry.h"
#include "platform/backend/gles3/gl_program.h"
#include "platform/backend/gles3/gl_textures.h"
#include "platform/backend/gles3/gles3_renderer.h"
#include "platform/backend/gles3/text_layout.h"
#include "platform/backend/gles3/text_outline.h"
#include "platform/core/screen.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui.h"

namespace sh::gles3 {

namespace {

// Texels per pixel above which a UI picture is sampled through its mipmaps (see drawRenderer).
constexpr float kUiMinifiedFrom = 1.01f;

Color scaled(Color c, float rgb, float alpha) { return Color{c.r * rgb, c.g * rgb, c.b * rgb, c.a * alpha}; }

}  // namespace

void Gles3Renderer::drawUi(Engine& engine) {
    const float w = static_cast<float>(engine.screen().width()), h = static_cast<float>(engine.screen().height());
    useUnlit();
    program_->setMvp(glm::ortho(0.0f, w, 0.0f, h, -1.0f, 1.0f));
    program_->setUvTransform(Vec2(1), Vec2(0));
    program_->setLit(false);
    for (UiElement* el : engine.ui().drawList()) drawUiElement(engine, *el);
}

void Gles3Renderer::drawUiElement(Engine& engine, UiElement& el) {
    const Vec4 r = el.screenRect();
    if (auto* img = dynamic_cast<UiImage*>(&el)) {
        drawUiRect(r, img->texture.ptr, img->color);
    } else if (auto* b = dynamic_cast<UiButton*>(&el)) {
        Color c = b->color;
        if (!b->interactable) c = scaled(c, 0.8f, 0.5f);
        else if (b->pressed()) c = scaled(c, 0.7f, 1);
        drawUiRect(r, b->texture.ptr, c);
    } else if (auto* t = dynamic_cast<UiText*>(&el)) {
        drawUiText(t->text, t->fontSize * engine.ui().scale(), t->alignment, r, t->color);
    } else if (auto* s = dynamic_cast<UiSlider*>(&el)) {
        const Color c = s->interactable ? s->color : scaled(s->color, 0.8f, 0.5f);
        drawUiRect(r, s->track.ptr, c);
        const float knob = r.w * 1.6f;
        const float cx = r.x + r.z * s->value, cy = r.y + r.w * 0.5f;
        drawUiRect(Vec4(cx - knob * 0.5f, cy - knob * 0.5f, knob, knob), s->knob.ptr,
                   s->knob ? Color{1, 1, 1, c.a} : scaled(c, 0.6f, 1));
    }
}

void Gles3Renderer::drawUiRect(const Vec4& rect, Texture* texture, const Color& color) {
    program_->setAlphaOnly(false);
    Sampling sampling;
    if (texture) {
        textures_->prepare(texture);  // decodes the picture, so its size is known
        sampling.minified = static_cast<float>(texture->width) > rect.z * kUiMinifiedFrom ||
                            static_cast<float>(texture->height) > rect.w * kUiMinifiedFrom;
        sampling.leastTexelsPerPixel = std::max(static_cast<float>(texture->width) / rect.z,
                                                static_cast<float>(texture->height) / rect.w);
    }
    textures_->bind(texture, sampling);
    batch_->addRect(rect, Vec2(0), Vec2(1), color);
    batch_->flush();
}

void Gles3Renderer::drawUiText(const std::string& text, float fontPx, const std::string& alignment, const Vec4& rect,
                               const Color& color) {
    if (text.empty()) return;
    glyphs_.clear();
    const TextPlacement at = layoutUiText(*font_, text, fontPx, parseTextAlign(alignment), rect, glyphs_);
    const float s = at.scale;
    const auto add = [&](float ox, float oy, const Color& c) {
        for (const GlyphQuad& g : glyphs_)
            batch_->addRect(Vec4(ox + g.p0.x * s, oy + g.p0.y * s, (g.p1.x - g.p0.x) * s, (g.p1.y - g.p0.y) * s),
                            g.uv0, g.uv1, c);
    };
    // The outline first (text_outline.h), then the text over it.
    const float width = outlineWidthPx(fontPx);
    const Color outline = outlineColor(color);
    for (const auto& d : kOutlineDirections) add(at.origin.x + d[0] * width, at.origin.y + d[1] * width, outline);
    add(at.origin.x, at.origin.y, color);
    program_->setAlphaOnly(true);
    textures_->bindMipmapped(font_->texture());
    batch_->flush();
}

}  // namespace sh::gles3
