// The UI part of the frame: every element of the draw list, bottom first, in
// window pixels; labels wrap to their rectangles (text_layout.h) and are outlined (text_outline.h). Buttons show their state: dimmed while not interactable,
// darker while pressed. A slider is its track with the knob at its value.
#include <algorithm>
#include <cmath>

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

// The order matters: a button that is not interactable shows dimmed even if it is pressed. uiRect
// hashes this result and drawUiElement draws with it, so both must keep calling the same function.
Color buttonColor(const UiButton& b) {
    if (!b.interactable) return scaled(b.color, 0.8f, 0.5f);
    if (b.pressed()) return scaled(b.color, 0.7f, 1);
    return b.color;
}

Color sliderColor(const UiSlider& s) { return s.interactable ? s.color : scaled(s.color, 0.8f, 0.5f); }

// The knob is a square 1.6 times the track's height, centred on the value. A 200 by 20 track at x
// = 100 with value 0.25 gets a knob 32 wide centred on x = 150, so it starts at 134 and reaches 6
// pixels above and below the track.
Vec4 knobRect(const UiSlider& s, const Vec4& r) {
    const float knob = r.w * 1.6f;
    const float cx = r.x + r.z * s.value, cy = r.y + r.w * 0.5f;
    return Vec4(cx - knob * 0.5f, cy - knob * 0.5f, knob, knob);
}

// The window pixels a rectangle of float pixels can touch, a pixel more all round.
PixelRect around(const Vec4& r) {
    // Edges round outwards before the extra pixel: x = 10.4 with width 5.2 ends at 15.6, so the
    // result runs from 9 to 17 and is 8 wide.
    const int x0 = static_cast<int>(std::floor(r.x)) - 1, y0 = static_cast<int>(std::floor(r.y)) - 1;
    const int x1 = static_cast<int>(std::ceil(r.x + r.z)) + 1, y1 = static_cast<int>(std::ceil(r.y + r.w)) + 1;
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// Stores one rectangle per element, in draw list order. drawUi finds them again by index, so the
// list must keep its order between the two calls.
void Gles3Renderer::keyUi(Engine& engine) {
    uiRects_.clear();
    for (UiElement* el : engine.ui().drawList()) {
        uint64_t key = 0;
        uiRects_.push_back(uiRect(engine, *el, key));
        damage_.add(key, uiRects_.back());
    }
}

// The window pixels an element's draw can touch, and its key: everything that decides them.
PixelRect Gles3Renderer::uiRect(Engine& engine, UiElement& el, uint64_t& key) {
    const Vec4 r = el.screenRect();
    KeyHash k;
    // The element's address keeps two otherwise equal elements apart, and its rectangle makes the
    // key change when it moves or is resized.
    k.add(&el).add(r);
    PixelRect rect = around(r);
    if (auto* img = dynamic_cast<UiImage*>(&el)) {
        k.add(img->texture.ptr).add(img->color);
    } else if (auto* b = dynamic_cast<UiButton*>(&el)) {
        // The colour as shown stands in for the button's state, so a press or a change of
        // interactable reaches the key through it.
        k.add(b->texture.ptr).add(buttonColor(*b));
    } else if (auto* t = dynamic_cast<UiText*>(&el)) {
        const float fontPx = t->fontSize * engine.ui().scale();
        // The size is hashed after the UI scale is applied, so a change of scale alone also
        // changes a label's key.
        k.add(fontPx)
            .add(t->color)
            .bytes(t->text.data(), t->text.size())
            .bytes(t->alignment.data(), t->alignment.size());
        // A label is measured by its glyphs and not by its box, because a long word or too many
        // lines can reach outside the box. An empty text keeps the empty rectangle.
        rect = PixelRect{};
        if (!t->text.empty()) {
            glyphs_.clear();
            const TextPlacement at = layoutUiText(*font_, t->text, fontPx, parseTextAlign(t->alignment), r, glyphs_);
            for (const GlyphQuad& g : glyphs_)
                rect = rect.unite(around(Vec4(at.origin.x + g.p0.x * at.scale, at.origin.y + g.p0.y * at.scale,
                                              (g.p1.x - g.p0.x) * at.scale, (g.p1.y - g.p0.y) * at.scale)));
            // Needed because drawUiText also draws the glyphs shifted by the outline's width,
            // beyond the bounds gathered here.
            rect = grownByOutline(rect);
        }
    } else if (auto* s = dynamic_cast<UiSlider*>(&el)) {
        k.add(s->track.ptr).add(s->knob.ptr).add(sliderColor(*s)).add(s->value);
        // The knob is taller than the track and sticks out past its ends at values 0 and 1, so the
        // track's rectangle alone would miss part of it.
        rect = rect.unite(around(knobRect(*s, r)));
    } else {
        rect = PixelRect{};  // draws nothing
    }
    key = k.value();
    return rect;
}

void Gles3Renderer::drawUi(Engine& engine) {
    const float w = static_cast<float>(engine.screen().width()), h = static_cast<float>(engine.screen().height());
    // One unit is one window pixel with the origin at the bottom left, the same space that
    // screenRect and the text layout use.
    uiMvp_ = glm::ortho(0.0f, w, 0.0f, h, -1.0f, 1.0f);
    const auto& list = engine.ui().drawList();
    for (size_t i = 0; i < list.size(); ++i) {
        UiElement& el = *list[i];
        // An element with no stored rectangle is drawn rather than skipped; the index check also
        // keeps the lookup within uiRects_.
        if (i < uiRects_.size() && drawn_.clip(uiRects_[i]).empty()) {
            // Outside what this frame draws: its pixels stand as they were.
            if (auto* img = dynamic_cast<UiImage*>(&el))
                textures_->shownByLayer(img->texture.ptr, false);
            else if (auto* b = dynamic_cast<UiButton*>(&el))
                textures_->shownByLayer(b->texture.ptr, false);
            else if (auto* s = dynamic_cast<UiSlider*>(&el)) {
                textures_->shownByLayer(s->track.ptr, false);
                textures_->shownByLayer(s->knob.ptr, false);
            }
            continue;
        }
        drawUiElement(engine, el);
    }
}

void Gles3Renderer::drawUiElement(Engine& engine, UiElement& el) {
    const Vec4 r = el.screenRect();
    if (auto* img = dynamic_cast<UiImage*>(&el)) {
        drawUiRect(r, img->texture.ptr, img->color);
    } else if (auto* b = dynamic_cast<UiButton*>(&el)) {
        drawUiRect(r, b->texture.ptr, buttonColor(*b));
    } else if (auto* t = dynamic_cast<UiText*>(&el)) {
        drawUiText(t->text, t->fontSize * engine.ui().scale(), t->alignment, r, t->color);
    } else if (auto* s = dynamic_cast<UiSlider*>(&el)) {
        const Color c = sliderColor(*s);
        drawUiRect(r, s->track.ptr, c);
        // Drawn after the track so that it lies on top. A knob with a picture keeps the picture's
        // own colours and takes only the alpha, which is halved while the slider is not
        // interactable; one without a picture is the track's colour at 60% brightness.
        drawUiRect(knobRect(*s, r), s->knob.ptr, s->knob ? Color{1, 1, 1, c.a} : scaled(c, 0.6f, 1));
    }
}

void Gles3Renderer::drawUiRect(const Vec4& rect, Texture* texture, const Color& color) {
    Sampling sampling;
    if (texture) {
        textures_->prepare(texture);  // decodes the picture, so its size is known
        // One side over the limit is enough. The 1% margin keeps a picture shown at about its own
        // size out of this case: 128 texels on 127.9 pixels stay below 129.2.
        sampling.minified = static_cast<float>(texture->width) > rect.z * kUiMinifiedFrom ||
                            static_cast<float>(texture->height) > rect.w * kUiMinifiedFrom;
        // The larger of the two ratios: a 256 by 128 picture in a 128 by 128 rectangle gives 2.
        sampling.leastTexelsPerPixel =
            std::max(static_cast<float>(texture->width) / rect.z, static_cast<float>(texture->height) / rect.w);
    }
    joinBatch(spriteKey(texture, sampling, true), texture, sampling);
    batch_->addRect(rect, Vec2(0), Vec2(1), color);
}

void Gles3Renderer::drawUiText(const std::string& text, float fontPx, const std::string& alignment, const Vec4& rect,
                               const Color& color) {
    if (text.empty()) return;
    BatchKey key;
    key.font = true;
    key.ui = true;
    joinBatch(key, nullptr, Sampling{});
    // glyphs_ is scratch space shared with uiRect, so each use clears it before laying out.
    glyphs_.clear();
    const TextPlacement at = layoutUiText(*font_, text, fontPx, parseTextAlign(alignment), rect, glyphs_);
    const float s = at.scale;
    const auto add = [&](float ox, float oy, const Color& c) {
        for (const GlyphQuad& g : glyphs_)
            batch_->addRect(Vec4(ox + g.p0.x * s, oy + g.p0.y * s, (g.p1.x - g.p0.x) * s, (g.p1.y - g.p0.y) * s), g.uv0,
                            g.uv1, c);
    };
    // The outline first (text_outline.h), then the text over it.
    const float width = outlineWidthPx(fontPx);
    // The width is held between 2.5 and 4 pixels: a 20 pixel font asks for 2.4 and gets 2.5, a 30
    // pixel font gets 3.6.
    const Color outline = outlineColor(color);
    // All eight shifted copies of the whole label go in before the text, so no glyph's outline
    // covers its neighbour. One layout serves all nine passes, which makes 360 quads for 40
    // glyphs.
    for (const auto& d : kOutlineDirections) add(at.origin.x + d[0] * width, at.origin.y + d[1] * width, outline);
    add(at.origin.x, at.origin.y, color);
}

}  // namespace sh::gles3
