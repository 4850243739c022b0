#include "platform/backend/gles3/gles3_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <stb/stb_image_write.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/backend/gles3/first_frame_prefetch.h"
#include "platform/backend/gles3/font_atlas.h"
#include "platform/backend/gles3/gl_geometry.h"
#include "platform/backend/gles3/gl_program.h"
#include "platform/backend/gles3/gl_textures.h"
#include "platform/backend/gles3/text_layout.h"
#include "platform/backend/gles3/text_outline.h"
#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/core/screen.h"
#include "platform/engine/engine.h"
#include "platform/render/mesh_data.h"
#include "platform/ui/ui.h"

namespace sh::gles3 {

struct Gles3Renderer::Item {
    DrawPlace place;
    const Renderer* renderer;
    const TextMesh* text;
    bool still = false;  // drawn with the very same inputs in the previous frame
    DrawKey key{};
    PixelRect rect{};  // the window pixels it can touch
    uint64_t damageKey = 0;
};

namespace {

// Texels per pixel above which a picture counts as drawn smaller than its own size. Up to
// there its mipmaps would add under 1.5% of the next level: the same picture to the eye.
constexpr float kMinifiedFrom = 1.01f;

bool closedMesh(MeshKind k) { return k == MeshKind::Box || k == MeshKind::Cylinder || k == MeshKind::Sphere; }

// Rounds a float pixel rectangle to whole pixels without opening gaps between neighbours.
void pixelRect(const Vec4& r, GLint& x, GLint& y, GLsizei& w, GLsizei& h) {
    x = static_cast<GLint>(std::lround(r.x));
    y = static_cast<GLint>(std::lround(r.y));
    w = static_cast<GLsizei>(std::lround(r.x + r.z)) - x;
    h = static_cast<GLsizei>(std::lround(r.y + r.w)) - y;
}

}  // namespace

Gles3Renderer::Gles3Renderer(Engine& engine, std::function<void()> present) : present_(std::move(present)) {
    program_ = std::make_unique<UnlitProgram>();
    copy_ = std::make_unique<CopyProgram>();
    textures_ = std::make_unique<TextureCache>();
    meshes_ = std::make_unique<MeshBuffers>();
    batch_ = std::make_unique<QuadBatch>();
    layers_ = std::make_unique<LayerCache>();
    fontFile_ = fontFile(engine);
}

Gles3Renderer::~Gles3Renderer() {
    textures_->setPrefetch(nullptr);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &colorRb_);
    glDeleteRenderbuffers(1, &depthRb_);
}

std::string Gles3Renderer::fontFile(Engine& engine) { return engine.assets().path("fonts/DejaVuSans.ttf"); }

void Gles3Renderer::setPrefetch(std::unique_ptr<FirstFramePrefetch> p) {
    prefetch_ = std::move(p);
    textures_->setPrefetch(prefetch_.get());
}

void Gles3Renderer::ensureTarget(int w, int h) {
    if (fbo_ && w == targetW_ && h == targetH_) return;
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &colorRb_);
        glGenRenderbuffers(1, &depthRb_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        throw std::runtime_error("the GL driver refuses an RGBA8 frame buffer of " + std::to_string(w) + "x" +
                                 std::to_string(h));
    targetW_ = w;
    targetH_ = h;
}

void Gles3Renderer::draw(Engine& engine) {
    // The font is baked at the first frame, so a missing font file is a data error of the run.
    if (!font_) {
        font_ = prefetch_ ? prefetch_->takeFont() : nullptr;
        if (!font_) font_ = FontAtlas::bake(fontFile_);
        font_->upload();
    }
    if (engine.scenes().loads() != sceneLoads_) {
        sceneLoads_ = engine.scenes().loads();
        releasePicturesOutOfScene(engine);
    }
    const int w = engine.screen().width(), h = engine.screen().height();
    // A frame kept for a screenshot goes through the offscreen buffer, which keeps it whether
    // or not the window is visible; every other frame is drawn straight into the window.
    const bool keep = keepNext_ || keepEvery_;
    const bool whole = keepNext_;
    keepNext_ = false;
    if (keep) {
        if (fbo_ && (w != targetW_ || h != targetH_)) damage_.invalidate();  // a new buffer holds nothing yet
        ensureTarget(w, h);
    }
    target_ = keep ? fbo_ : 0;
    meshes_->resetDraws();
    batch_->resetDraws();

    Camera* cam = Camera::main(engine);
    planFrame(engine, cam, whole);

    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    glViewport(0, 0, w, h);
    glScissor(drawn_.x, drawn_.y, drawn_.w, drawn_.h);
    glEnable(GL_SCISSOR_TEST);
    glClearDepthf(1);
    depthCleared_ = false;
    useUnlit(true);
    clearFrame(cam != nullptr, w, h);
    if (cam) drawScene();
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, w, h);
    glScissor(drawn_.x, drawn_.y, drawn_.w, drawn_.h);
    drawUi(engine);
    flushBatch();
    glDisable(GL_SCISSOR_TEST);

    if (keep) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        kept_ = true;
    }
    stats_.drawCalls = meshes_->draws() + batch_->draws();
    stats_.drawn = drawn_;
    stats_.whole = drawn_.x == 0 && drawn_.y == 0 && drawn_.w == w && drawn_.h == h;
    textures_->endFrame();
    if (present_) present_();
    if (prefetch_) setPrefetch(nullptr);  // what the first frame did not draw is decoded when it is
}

// Every draw is keyed before any is made: the frame's changes decide what is drawn.
void Gles3Renderer::planFrame(Engine& engine, Camera* cam, bool whole) {
    damage_.begin(engine.screen().width(), engine.screen().height());
    if (cam) {
        placeView(*cam);
        keyScene(engine, *cam);
    } else {
        if (hadView_) damage_.invalidate();
        items_.clear();
    }
    hadView_ = cam != nullptr;
    keyUi(engine);
    const int age = keepEvery_ ? 1 : bufferAge_ ? bufferAge_() : 0;
    drawn_ = damage_.finish(age, whole);
    sceneClip_ = drawn_.clip(viewport_);
}

// The window black, the view its background, within what the frame draws. A first still
// layer that covers the whole view is copied over the background without blending: the
// background's clear under it, and the black one when the view fills the window, would only
// be painted over. Leaves the viewport and scissor on the view.
void Gles3Renderer::clearFrame(bool view, int w, int h) {
    const bool covered = view && firstRunCoversView();
    const bool viewFillsWindow = view && viewport_.x == 0 && viewport_.y == 0 && viewport_.w == w && viewport_.h == h;
    if (!drawn_.empty() && !(covered && viewFillsWindow)) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (!view) return;
    glViewport(viewport_.x, viewport_.y, viewport_.w, viewport_.h);
    glScissor(sceneClip_.x, sceneClip_.y, sceneClip_.w, sceneClip_.h);
    if (!sceneClip_.empty() && !covered) {
        glClearColor(background_.r, background_.g, background_.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

// The main camera's view in the window; a new place or background changes every pixel.
void Gles3Renderer::placeView(Camera& cam) {
    GLint x, y;
    GLsizei vw, vh;
    pixelRect(cam.viewport(), x, y, vw, vh);
    const PixelRect vp{x, y, vw, vh};
    const Color& bg = cam.background;
    if (!hadView_ || vp.x != viewport_.x || vp.y != viewport_.y || vp.w != viewport_.w || vp.h != viewport_.h ||
        bg.r != background_.r || bg.g != background_.g || bg.b != background_.b) {
        layers_->clear();
        damage_.invalidate();
    }
    viewport_ = vp;
    background_ = bg;
    viewportSize_ = Vec2(static_cast<float>(vw), static_cast<float>(vh));
    // Layer copies are placed in window pixels, within this view.
    copy_->use();
    copy_->setMvp(glm::ortho(static_cast<float>(x), static_cast<float>(x + vw), static_cast<float>(y),
                             static_cast<float>(y + vh), -1.0f, 1.0f));
    useUnlit(true);
}

// Once another scene stands, the pictures of the last one that none of its objects (active or
// not) shows are let go before it draws anything: the scene's own pictures are made as it
// draws them, never beside those of every scene played before. A picture a component puts
// up later is read from its file then, as on the first run.
void Gles3Renderer::releasePicturesOutOfScene(Engine& engine) {
    std::vector<const Texture*> keep;
    const auto add = [&](const Texture* t) {
        if (t) keep.push_back(t);
    };
    engine.world().forEach([&](GameObject& o) {
        if (o.destroyed()) return;
        for (const Renderer* r : o.getAll<Renderer>()) {
            if (const Material* m = r->currentMaterial()) add(m->texture);
            if (r->sharedMaterial) add(r->sharedMaterial->texture);
        }
        for (const UiImage* i : o.getAll<UiImage>()) add(i->texture.ptr);
        for (const UiButton* b : o.getAll<UiButton>()) add(b->texture.ptr);
        for (const UiSlider* s : o.getAll<UiSlider>()) {
            add(s->track.ptr);
            add(s->knob.ptr);
        }
    });
    std::sort(keep.begin(), keep.end());
    textures_->releaseAllBut(keep);
}

void Gles3Renderer::keyScene(Engine& engine, Camera& cam) {
    const Mat4 view = cam.viewMatrix();
    viewProj_ = cam.projectionMatrix() * view;
    items_.clear();
    size_t seq = 0;
    engine.world().forEach([&](GameObject& o) {
        if (!o.activeInHierarchy() || o.destroyed()) return;
        const float depth = (view * Vec4(o.position(), 1)).z;
        // Every frame, every object: walked in place, no list made.
        o.forEachComponent<const Renderer>([&](const Renderer& r) {
            if (r.enabled()) items_.push_back({{depth, r.sortingOrder, seq++}, &r, nullptr});
        });
        o.forEachComponent<const TextMesh>([&](const TextMesh& t) {
            if (t.enabled() && !t.text.empty()) items_.push_back({{depth, t.sortingOrder, seq++}, nullptr, &t});
        });
    });
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.place < b.place; });
    const Quat camRot = cam.gameObject().rotation();
    camRight_ = camRot * Vec3(1, 0, 0);
    camUp_ = camRot * Vec3(0, 1, 0);
    keys_.clear();
    for (Item& it : items_) {
        keyItem(it, viewProj_);
        damage_.add(it.damageKey, it.rect);
    }
}

// Whether the frame opens with a run of still draws whose layer covers the whole view.
bool Gles3Renderer::firstRunCoversView() const {
    if (items_.empty() || !items_[0].still) return false;
    const size_t end = runEnd(0);
    if (end == 0) return false;
    PixelRect rect;
    for (size_t i = 0; i < end; ++i) rect = rect.unite(items_[i].rect);
    return rect.x == viewport_.x && rect.y == viewport_.y && rect.w == viewport_.w && rect.h == viewport_.h;
}

void Gles3Renderer::drawScene() {
    for (size_t i = 0; i < items_.size();) {
        const size_t end = runEnd(i);
        if (end == i) {
            const Item& it = items_[i++];
            if (sceneClip_.clip(it.rect).empty()) {
                // Outside what this frame draws: its pixels stand as they were.
                if (it.renderer) textures_->shownByLayer(it.key.texture, false);
                continue;
            }
            if (it.renderer)
                drawRenderer(*it.renderer, viewProj_);
            else
                drawText(*it.text, viewProj_, camRight_, camUp_);
        } else {
            drawRun(i, end, viewProj_);
            i = end;
        }
    }
    flushBatch();
    layers_->endFrame();
    previousKeys_.swap(keys_);
}

// A draw is still when the previous frame made one with the very same inputs. Every draw
// gets a key for the frame's damage, and the window rectangle it can touch.
void Gles3Renderer::keyItem(Item& it, const Mat4& viewProj) {
    it.still = false;
    it.key = DrawKey{};
    it.rect = viewport_;  // where a draw cannot be placed, it may touch the whole view
    keys_.push_back(it.key);
    if (it.text) {
        const TextMesh& t = *it.text;
        const WorldTextAxes axes = worldTextAxes(*font_, t, camRight_, camUp_);
        glyphs_.clear();
        font_->layout(t.text, parseTextAlign(t.alignment), glyphs_);
        Vec2 lo(1e30f), hi(-1e30f);
        for (const GlyphQuad& g : glyphs_)
            lo = glm::min(lo, glm::min(g.p0, g.p1)), hi = glm::max(hi, glm::max(g.p0, g.p1));
        const Mat4 toWorld(Vec4(axes.x * (hi.x - lo.x), 0), Vec4(axes.y * (hi.y - lo.y), 0), Vec4(0, 0, 0, 0),
                           Vec4(axes.at((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f), 1));
        if (glyphs_.empty())
            it.rect = PixelRect{};
        else if (!screenRect(MeshKind::Quad, viewProj * toWorld, it.rect))
            it.rect = viewport_;
        else
            it.rect = grownByOutline(it.rect);
        KeyHash k;
        k.add(&t).add(t.color).add(t.characterSize).add(axes.origin).add(axes.x).add(axes.y).add(viewProj);
        k.bytes(t.text.data(), t.text.size()).bytes(t.alignment.data(), t.alignment.size());
        it.damageKey = k.value();
        return;
    }
    const Renderer& r = *it.renderer;
    static const Material kDefault;
    const Material* m = r.currentMaterial();
    if (!m) m = &kDefault;
    DrawKey& k = it.key;
    k.source = &r;
    k.texture = m->texture;
    k.model = r.modelMatrix();
    k.mvp = viewProj * k.model;
    k.uv = Vec4(m->textureScale, m->textureOffset);
    k.color = m->color;
    k.mesh = static_cast<int>(r.meshKind());
    k.lit = !m->unlit;
    k.seal();
    it.damageKey = KeyHash().add(k.hash).add(k.lit).add(k.model).value();
    if (closedMesh(r.meshKind())) {
        if (!closedRect(k.mvp, it.rect)) it.rect = viewport_;
        return;  // closed meshes are never still: their layers would lose depth
    }
    keys_.back() = k;
    if (!screenRect(r.meshKind(), k.mvp, it.rect)) {
        it.rect = viewport_;
        return;
    }
    if (it.rect.empty()) return;
    it.still = std::find(previousKeys_.begin(), previousKeys_.end(), k) != previousKeys_.end();
}

// The window pixels a closed mesh can touch: its unit box's eight corners, projected.
bool Gles3Renderer::closedRect(const Mat4& mvp, PixelRect& out) const {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = 0; i < 8; ++i) {
        const Vec4 c = mvp * Vec4((i & 1) - 0.5f, ((i >> 1) & 1) - 0.5f, ((i >> 2) & 1) - 0.5f, 1);
        if (c.w <= 0) return false;
        const Vec2 p = (Vec2(c) / c.w * 0.5f + 0.5f) * viewportSize_;
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    out = boxAround(x0, y0, x1, y1);
    return true;
}

PixelRect Gles3Renderer::boxAround(float x0, float y0, float x1, float y1) const {
    const PixelRect box{
        static_cast<int>(std::floor(x0)) - 1 + viewport_.x, static_cast<int>(std::floor(y0)) - 1 + viewport_.y,
        static_cast<int>(std::ceil(x1) - std::floor(x0)) + 2, static_cast<int>(std::ceil(y1) - std::floor(y0)) + 2};
    return box.clip(viewport_);
}

// The window pixels a flat mesh can touch (a pixel more all round), within the camera's view.
bool Gles3Renderer::screenRect(MeshKind kind, const Mat4& mvp, PixelRect& out) const {
    const MeshData& mesh = builtinMesh(kind);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = 0; i < 4; ++i) {
        const Vec4 c = mvp * Vec4(mesh.positions[static_cast<size_t>(i)], 1);
        if (c.w <= 0) return false;
        const Vec2 p = (Vec2(c) / c.w * 0.5f + 0.5f) * viewportSize_;
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    out = boxAround(x0, y0, x1, y1);
    return true;
}

// The end of the run of still draws that starts at `first` (== first when it is not worth a
// layer). A run stops where its rectangle would grow larger than its draws' own rectangles
// together: a layer never costs more pixels than the draws it stands for.
size_t Gles3Renderer::runEnd(size_t first) const {
    size_t end = first;
    PixelRect united;
    long long own = 0;
    while (end < items_.size() && items_[end].still) {
        const PixelRect next = united.unite(items_[end].rect);
        if (end > first && next.area() > own + items_[end].rect.area()) break;
        united = next;
        own += items_[end].rect.area();
        ++end;
    }
    // A single draw is worth a layer only when its picture is drawn small (sampled twice over).
    if (end == first + 1) {
        const Item& it = items_[first];
        const Material* m = it.renderer->currentMaterial();
        if (!m || !m->texture || !minified(it.renderer->meshKind(), it.key.mvp, *m)) return first;
    }
    return end;
}

void Gles3Renderer::drawRun(size_t first, size_t end, const Mat4& viewProj) {
    PixelRect rect;
    for (size_t i = first; i < end; ++i) rect = rect.unite(items_[i].rect);
    // The frame's first run lies on the bare background: its layer holds the background too.
    const bool opaque = first == 0;
    LayerCache::Patch* patch = layers_->find(&keys_[first], end - first, opaque);
    const bool outside = sceneClip_.clip(rect).empty();
    if (patch || outside) {
        // Outside what this frame draws, a run keeps its layer (if it has one) for later frames.
        for (size_t i = first; i < end; ++i) textures_->shownByLayer(items_[i].key.texture, opaque && patch);
        if (outside) return;
    } else {
        // Drawn once into its layer: the same view, moved so that layer pixels sit on window pixels.
        const Color base = opaque ? Color{background_.r, background_.g, background_.b, 1} : Color{0, 0, 0, 0};
        const GLuint near = batching_ ? batchKey_.layer : 0;
        flushBatch();
        patch = &layers_->create(&keys_[first], end - first, rect, opaque, base, near);
        glViewport(viewport_.x - rect.x + patch->x, viewport_.y - rect.y + patch->y, viewport_.w, viewport_.h);
        for (size_t i = first; i < end; ++i) drawRenderer(*items_[i].renderer, viewProj);
        flushBatch();
        glBindFramebuffer(GL_FRAMEBUFFER, target_);
        glViewport(viewport_.x, viewport_.y, viewport_.w, viewport_.h);
        glScissor(sceneClip_.x, sceneClip_.y, sceneClip_.w, sceneClip_.h);
    }
    // Copies of consecutive layers on one page are drawn in one call.
    BatchKey key;
    key.layer = patch->texture;
    joinBatch(key, nullptr, Sampling{});
    const PixelRect& r = patch->rect;
    batch_->addRect(Vec4(r.x, r.y, r.w, r.h), patch->uv0, patch->uv1, Color{1, 1, 1, 1});
    if (patch->opaque) {
        glDisable(GL_BLEND);
        flushBatch();
        glEnable(GL_BLEND);
    }
}

// Switches programs only when the last draw used the other one: a switch costs the driver a
// new look at its state, and layer copies come in long runs between picture draws.
Gles3Renderer::BatchKey Gles3Renderer::spriteKey(Texture* texture, const Sampling& sampling, bool ui) {
    BatchKey k;
    k.texture = texture;
    k.repeat = sampling.repeat;
    k.minified = sampling.minified;
    k.ui = ui;
    return k;
}

// Quads join the pending batch while their key is its key; another key draws the batch first
// and starts the next one (the picture bound, the shader set for its space and mode).
void Gles3Renderer::joinBatch(const BatchKey& key, Texture* texture, const Sampling& sampling) {
    if (batching_ && key == batchKey_) {
        // The same picture drawn at another size may need finer detail of it (the pending
        // quads then draw from the finer copy, which reads the same).
        if (texture && sampling.minified) textures_->bind(texture, sampling);
        return;
    }
    flushBatch();
    glDisable(GL_DEPTH_TEST);
    batching_ = true;
    batchKey_ = key;
    if (key.layer) {
        useCopy();
        layers_->bindTexture(key.layer);
        return;
    }
    useUnlit();
    program_->setMvp(key.ui ? uiMvp_ : viewProj_);
    program_->setUvTransform(Vec2(1), Vec2(0));
    program_->setAlphaOnly(key.font);
    program_->setLit(false);
    if (key.font)
        textures_->bindMipmapped(font_->texture());
    else
        textures_->bind(texture, sampling);
}

void Gles3Renderer::flushBatch() {
    if (batching_) batch_->flush();
    batching_ = false;
}

void Gles3Renderer::useUnlit(bool force) {
    if (copying_ || force) program_->use();
    copying_ = false;
}

void Gles3Renderer::useCopy() {
    if (!copying_) copy_->use();
    copying_ = true;
}

void Gles3Renderer::drawRenderer(const Renderer& r, const Mat4& viewProj) {
    static const Material kDefault;
    const Material* m = r.currentMaterial();
    if (!m) m = &kDefault;
    const MeshKind kind = r.meshKind();
    const Mat4 model = r.modelMatrix(), mvp = viewProj * model;
    Sampling sampling;
    sampling.repeat = m->textureScale != Vec2(1) || m->textureOffset != Vec2(0);
    if (m->texture) {
        const Squeeze sq = squeeze(kind, mvp, *m);
        sampling.minified = sq.most > kMinifiedFrom;
        sampling.leastTexelsPerPixel = sq.least;
    }
    if (!closedMesh(kind) && m->unlit) {
        // A flat unlit picture is a quad of the batch: its corners placed in the world here.
        joinBatch(spriteKey(m->texture, sampling, false), m->texture, sampling);
        const MeshData& mesh = builtinMesh(kind);
        std::array<Vec3, 4> corners;
        for (size_t i = 0; i < 4; ++i) corners[i] = Vec3(model * Vec4(mesh.positions[i], 1));
        batch_->add(corners, m->textureOffset, m->textureScale + m->textureOffset, m->color);
        return;
    }
    flushBatch();
    useUnlit();
    if (closedMesh(kind)) {
        // Only closed meshes read depth, and most frames have none: the depth buffer is cleared
        // before the frame's first one. With stencil alongside, the driver fills whole values
        // instead of keeping the stencil bits of every pixel (nothing draws with stencil).
        if (!depthCleared_) glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        depthCleared_ = true;
        glEnable(GL_DEPTH_TEST);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    program_->setMvp(mvp);
    program_->setModel(model);
    program_->setUvTransform(m->textureScale, m->textureOffset);
    program_->setAlphaOnly(false);
    program_->setLit(!m->unlit);
    textures_->bind(m->texture, sampling);
    glVertexAttrib4f(kAttribColor, m->color.r, m->color.g, m->color.b, m->color.a);
    meshes_->draw(kind);
}

bool Gles3Renderer::minified(MeshKind kind, const Mat4& mvp, const Material& m) const {
    return squeeze(kind, mvp, m).most > kMinifiedFrom;
}

Gles3Renderer::Squeeze Gles3Renderer::squeeze(MeshKind kind, const Mat4& mvp, const Material& m) const {
    // Closed meshes wrap their picture round several faces at every angle: always mipmapped,
    // with every level.
    constexpr Squeeze kUnknown{1e30f, 0};
    if (closedMesh(kind)) return kUnknown;
    textures_->prepare(m.texture);  // decodes the picture, so its size is known
    const MeshData& mesh = builtinMesh(kind);
    Vec2 px[4];
    for (int i = 0; i < 4; ++i) {
        const Vec4 c = mvp * Vec4(mesh.positions[static_cast<size_t>(i)], 1);
        if (c.w <= 0) return kUnknown;  // behind the eye: the projection cannot say
        px[i] = (Vec2(c) / c.w * 0.5f + 0.5f) * viewportSize_;
    }
    // Corners 0-1 and 3-2 run along u, 0-3 and 1-2 along v; the shorter edge minifies most,
    // the longer one least.
    const float u0 = glm::length(px[1] - px[0]), u1 = glm::length(px[2] - px[3]);
    const float v0 = glm::length(px[3] - px[0]), v1 = glm::length(px[2] - px[1]);
    const float texelsU = static_cast<float>(m.texture->width) * std::abs(m.textureScale.x);
    const float texelsV = static_cast<float>(m.texture->height) * std::abs(m.textureScale.y);
    return Squeeze{std::max(texelsU / std::min(u0, u1), texelsV / std::min(v0, v1)),
                   std::max(texelsU / std::max(u0, u1), texelsV / std::max(v0, v1))};
}

void Gles3Renderer::drawText(const TextMesh& t, const Mat4& viewProj, const Vec3& right, const Vec3& up) {
    // Faces the camera: laid out along the camera's right and up, scaled by the object.
    BatchKey key;
    key.font = true;
    joinBatch(key, nullptr, Sampling{});
    const WorldTextAxes axes = worldTextAxes(*font_, t, right, up);
    glyphs_.clear();
    font_->layout(t.text, parseTextAlign(t.alignment), glyphs_);
    const auto add = [&](const Vec3& shift, const Color& c) {
        for (const GlyphQuad& g : glyphs_)
            batch_->add({axes.at(g.p0.x, g.p0.y) + shift, axes.at(g.p1.x, g.p0.y) + shift,
                         axes.at(g.p1.x, g.p1.y) + shift, axes.at(g.p0.x, g.p1.y) + shift},
                        g.uv0, g.uv1, c);
    };
    // The outline first (text_outline.h), then the text over it. Its width is set in pixels
    // from the line's height on the screen, then taken back into layout units.
    const Vec4 a = viewProj * Vec4(axes.origin, 1), b = viewProj * Vec4(axes.origin + axes.y * font_->lineHeight(), 1);
    const float linePx = (a.w != 0 && b.w != 0) ? std::abs(b.y / b.w - a.y / a.w) * 0.5f * viewportSize_.y : 0;
    if (linePx > 0) {
        const float units = outlineWidthPx(linePx) / linePx * font_->lineHeight();
        const Color outline = outlineColor(t.color);
        for (const auto& d : kOutlineDirections) add((axes.x * d[0] + axes.y * d[1]) * units, outline);
    }
    add(Vec3(0), t.color);
}

bool Gles3Renderer::screenshot(const std::string& file, std::string& error) {
    if (!kept_) {
        error = "no frame was kept for it (keepNextFrame before the frame is drawn)";
        return false;
    }
    const int w = targetW_, h = targetH_;
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows start at the bottom; a picture file starts at the top. The window is opaque.
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* src =
                &rgba[(static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            unsigned char* dst = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        }
    if (!stbi_write_png(file.c_str(), w, h, 3, rgb.data(), w * 3)) {
        error = "cannot write " + file;
        return false;
    }
    return true;
}

}  // namespace sh::gles3
