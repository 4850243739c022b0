/*
 * Holds finished runs of draws as textures and looks them up by comparing keys in order. Each key
 * must be sealed before it reaches find, because equality starts with the hash. find and create
 * mark a patch as used. endFrame frees the patches without that mark and clears it on the rest, so
 * a patch lives on only by being found again every frame. A GL context must be current from
 * construction to destruction.
 */
#include "platform/backend/gles3/layer_cache.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

namespace sh::gles3 {

namespace {

// FNV-1a, 64-bit on every target (size_t is 32-bit under WebAssembly).
uint64_t mix(uint64_t h, const void* data, size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ULL;
    return h;
}

void release(LayerCache::Patch& p) {
    glDeleteFramebuffers(1, &p.fbo);
    glDeleteTextures(1, &p.texture);
}

}  // namespace

// Leaves out lit and model, which operator== compares itself. Unlit keys that differ only in model
// are equal there, so hashing model would part them.
void DrawKey::seal() {
    uint64_t h = 1469598103934665603ULL;
    h = mix(h, &source, sizeof source);
    h = mix(h, &texture, sizeof texture);
    h = mix(h, &mvp, sizeof mvp);
    h = mix(h, &uv, sizeof uv);
    h = mix(h, &color, sizeof color);
    h = mix(h, &mesh, sizeof mesh);
    hash = h;
}

bool DrawKey::operator==(const DrawKey& o) const {
    return hash == o.hash && source == o.source && texture == o.texture && mesh == o.mesh && lit == o.lit &&
           mvp == o.mvp && (!lit || model == o.model) && uv == o.uv && color.r == o.color.r &&
           color.g == o.color.g && color.b == o.color.b && color.a == o.color.a;
}

// An empty side is ignored, so a default rectangle does not stretch the union to the window's
// corner. {10,10,20,20} with {25,5,10,10} gives {10,5,25,25}.
PixelRect PixelRect::unite(const PixelRect& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    const int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    const int x1 = std::max(x + w, o.x + o.w), y1 = std::max(y + h, o.y + o.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Rectangles that do not meet come out with a zero side instead of a negative one: {0,0,10,10}
// with {20,0,5,5} gives {20,0,0,5}, which is empty.
PixelRect PixelRect::clip(const PixelRect& o) const {
    const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

LayerCache::LayerCache() {
    glGenSamplers(1, &nearest_);
    glSamplerParameteri(nearest_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(nearest_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(nearest_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(nearest_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

LayerCache::~LayerCache() {
    clear();
    glDeleteSamplers(1, &nearest_);
}

LayerCache::Patch* LayerCache::find(const DrawKey* keys, size_t count, bool opaque) {
    for (auto& p : patches_)
        if (p->opaque == opaque && p->keys.size() == count && std::equal(keys, keys + count, p->keys.begin())) {
            p->used = true;
            return p.get();
        }
    return nullptr;
}

// The rectangle must not be empty, as GL refuses storage with a zero side. The base colour is not
// kept for comparison: a patch holds the one it was cleared to until it is freed.
LayerCache::Patch& LayerCache::create(const DrawKey* keys, size_t count, const PixelRect& rect, bool opaque,
                                      const Color& base) {
    auto p = std::make_unique<Patch>();
    p->keys.assign(keys, keys + count);
    p->rect = rect;
    p->opaque = opaque;
    p->used = true;
    glGenTextures(1, &p->texture);
    glBindTexture(GL_TEXTURE_2D, p->texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, rect.w, rect.h);
    glGenFramebuffers(1, &p->fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, p->fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p->texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // The patch is not in the list yet, so nothing else would free its GL objects.
        release(*p);
        throw std::runtime_error("the GL driver refuses a layer of " + std::to_string(rect.w) + "x" +
                                 std::to_string(rect.h));
    }
    glClearColor(base.r, base.g, base.b, base.a);
    glClear(GL_COLOR_BUFFER_BIT);
    patches_.push_back(std::move(p));
    return *patches_.back();
}

void LayerCache::bind(const Patch& p) const {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, p.texture);
    // The sampler overrides the texture's own filtering and stays on unit 0 until another is bound
    // there.
    glBindSampler(0, nearest_);
}

void LayerCache::endFrame() {
    // In place and in any order: a steady frame allocates nothing.
    for (size_t i = 0; i < patches_.size();) {
        if (patches_[i]->used) {
            patches_[i++]->used = false;
            continue;
        }
        release(*patches_[i]);
        // The last patch fills the gap and i stays put, so that patch is checked next. With A
        // used, B unused and C used, C moves to index 1 and is then kept.
        patches_[i] = std::move(patches_.back());
        patches_.pop_back();
    }
}

void LayerCache::clear() {
    for (auto& p : patches_) release(*p);
    patches_.clear();
}

}  // namespace sh::gles3
