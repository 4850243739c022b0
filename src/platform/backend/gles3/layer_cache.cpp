/*
 * Keeps textures of already drawn runs of scene draws and hands them back when the same sealed
 * keys come round again. A run is looked up with find(); on null, create() makes a patch and
 * leaves its frame buffer bound for the caller to draw into. Both mark the patch used, and
 * endFrame() frees the unmarked ones, so it belongs after all of a frame's lookups. create() can
 * drop other patches to make room, so a patch pointer or reference must not be held across it.
 * Everything here, the destructor included, needs the GL context current.
 */
#include "platform/backend/gles3/layer_cache.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

namespace sh::gles3 {

struct LayerCache::Page {
    GLuint fbo = 0, texture = 0;
    stbrp_context packer{};
    // One node per texel of width, so the packer never has to round widths up to save nodes.
    std::vector<stbrp_node> nodes = std::vector<stbrp_node>(kPageSize);
    int live = 0;                        // patches placed on it
    long long placed = 0, liveArea = 0;  // texels placed since it was last empty, and still in use
    Page() { empty(); }
    void empty() {
        stbrp_init_target(&packer, kPageSize, kPageSize, nodes.data(), static_cast<int>(nodes.size()));
        live = 0;
        placed = liveArea = 0;
    }
};

namespace {

// FNV-1a, 64-bit on every target (size_t is 32-bit under WebAssembly).
uint64_t mix(uint64_t h, const void* data, size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ULL;
    return h;
}

// A colour texture of w x h with a frame buffer drawing into it; false when the driver refuses.
bool makeTarget(int w, int h, GLuint& fbo, GLuint& texture) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, w, h);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) return true;
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &texture);
    return false;
}

}  // namespace

// Fields are mixed one by one, so padding bytes never reach the hash. Keys that differ only in lit
// or model hash alike and are told apart by operator==. Changing a hashed field afterwards needs
// another seal().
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

// The model matrix counts only for lit draws; an unlit one is settled by its mvp.
bool DrawKey::operator==(const DrawKey& o) const {
    return hash == o.hash && source == o.source && texture == o.texture && mesh == o.mesh && lit == o.lit &&
           mvp == o.mvp && (!lit || model == o.model) && uv == o.uv && color.r == o.color.r && color.g == o.color.g &&
           color.b == o.color.b && color.a == o.color.a;
}

PixelRect PixelRect::unite(const PixelRect& o) const {
    // An empty rectangle adds nothing; otherwise a default one at 0,0 would stretch the union to
    // the window's corner.
    if (empty()) return o;
    if (o.empty()) return *this;
    const int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    const int x1 = std::max(x + w, o.x + o.w), y1 = std::max(y + h, o.y + o.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelRect PixelRect::clip(const PixelRect& o) const {
    const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const int x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    // Rectangles that don't meet give a size of zero, not a negative one: x 0 to 10 against 20 to
    // 25 gives x0 = 20, x1 = 10 and a width of 0.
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

// Neither the rectangle nor the background is compared, so an opaque patch drawn over an old
// background still matches until clear() is called.
LayerCache::Patch* LayerCache::find(const DrawKey* keys, size_t count, bool opaque) {
    for (auto& p : patches_)
        if (p->opaque == opaque && p->keys.size() == count && std::equal(keys, keys + count, p->keys.begin())) {
            p->used = true;
            return p.get();
        }
    return nullptr;
}

LayerCache::Patch& LayerCache::create(const DrawKey* keys, size_t count, const PixelRect& rect, bool opaque,
                                      const Color& base, GLuint near) {
    auto p = std::make_unique<Patch>();
    p->keys.assign(keys, keys + count);
    p->rect = rect;
    p->opaque = opaque;
    p->used = true;
    if (!opaque && rect.w <= kPageSize / 2 && rect.h <= kPageSize / 2) {
        // The page of the copy before first, then the others in order, then a new one.
        std::vector<size_t> order;
        // With near at 0 no page matches, since GL never names a texture 0, and the pages keep
        // their order.
        for (size_t i = 0; i < pages_.size(); ++i)
            if (pages_[i]->texture == near)
                order.insert(order.begin(), i);
            else
                order.push_back(i);
        if (pages_.size() < static_cast<size_t>(kMaxPages)) order.push_back(pages_.size());
        bool placed = false;
        for (size_t i : order) {
            if (i == pages_.size()) {
                auto page = std::make_unique<Page>();
                // A refused page is not fatal: the patch falls through to a texture of its own.
                if (!makeTarget(kPageSize, kPageSize, page->fbo, page->texture)) break;
                pages_.push_back(std::move(page));
            }
            if ((placed = placeOnPage(*p, i))) break;
        }
        // No room anywhere: the page that has lost most of what was placed on it starts again.
        size_t worst = pages_.size();
        for (size_t i = 0; !placed && i < pages_.size(); ++i) {
            const Page& page = *pages_[i];
            // Texels lost must exceed a third of those placed. With 900,000 placed, 500,000 live
            // passes (400,000 * 3 > 900,000) and 600,000 live does not. Among pages that pass, the
            // one with the least live area is emptied.
            if ((page.placed - page.liveArea) * 3 > page.placed &&
                (worst == pages_.size() || page.liveArea < pages_[worst]->liveArea))
                worst = i;
        }
        if (!placed && worst < pages_.size()) {
            emptyPage(worst);
            // Cannot fail for lack of room: the patch is at most half a page each way, and the
            // page is now empty.
            placeOnPage(*p, worst);
        }
    }
    // A page of -1 here means no page took the patch. The throw comes before the patch joins the
    // list.
    if (p->page < 0 && !makeTarget(rect.w, rect.h, p->fbo, p->texture))
        throw std::runtime_error("the GL driver refuses a layer of " + std::to_string(rect.w) + "x" +
                                 std::to_string(rect.h));
    glBindFramebuffer(GL_FRAMEBUFFER, p->fbo);
    glEnable(GL_SCISSOR_TEST);
    // Keeps the clear, and the caller's draws after it, off the neighbouring patches of a shared
    // page. For a patch with its own texture x and y are 0.
    glScissor(p->x, p->y, rect.w, rect.h);
    glClearColor(base.r, base.g, base.b, base.a);
    glClear(GL_COLOR_BUFFER_BIT);
    patches_.push_back(std::move(p));
    return *patches_.back();
}

bool LayerCache::placeOnPage(Patch& p, size_t i) {
    Page& page = *pages_[i];
    if (!place(page, p.rect.w, p.rect.h, p.x, p.y)) return false;
    ++page.live;
    page.placed += p.rect.area();
    page.liveArea += p.rect.area();
    p.page = static_cast<int>(i);
    p.fbo = page.fbo;
    p.texture = page.texture;
    const float size = static_cast<float>(kPageSize);
    // A patch at x = 256, 128 wide, spans 0.25 to 0.375 of the 1024 page.
    p.uv0 = Vec2(static_cast<float>(p.x), static_cast<float>(p.y)) / size;
    p.uv1 = Vec2(static_cast<float>(p.x + p.rect.w), static_cast<float>(p.y + p.rect.h)) / size;
    return true;
}

// Drops the page's patches (in place, any order) and starts it empty.
void LayerCache::emptyPage(size_t i) {
    for (size_t k = 0; k < patches_.size();) {
        if (patches_[k]->page == static_cast<int>(i)) {
            // The patch moved in from the back has not been looked at yet, so k stays put. No GL
            // object is deleted, because the page keeps its texture and frame buffer.
            patches_[k] = std::move(patches_.back());
            patches_.pop_back();
        } else {
            ++k;
        }
    }
    pages_[i]->empty();
}

// A texel apart, so linear reads never mix two patches.
bool LayerCache::place(Page& page, int w, int h, int& x, int& y) {
    stbrp_rect r{};
    // The extra texel counts towards the fit: two patches 511 wide sit side by side on a page, two
    // of 512 do not.
    r.w = w + 1;
    r.h = h + 1;
    if (!stbrp_pack_rects(&page.packer, &r, 1) || !r.was_packed) return false;
    x = r.x;
    y = r.y;
    return true;
}

void LayerCache::release(Patch& p) {
    if (p.page < 0) {
        glDeleteFramebuffers(1, &p.fbo);
        glDeleteTextures(1, &p.texture);
        return;
    }
    Page& page = *pages_[static_cast<size_t>(p.page)];
    page.liveArea -= p.rect.area();
    // The packer cannot give back a single rectangle, so the room returns only when the last patch
    // goes.
    if (--page.live == 0) page.empty();
}

void LayerCache::bindTexture(GLuint texture) const {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A sampler object overrides the texture's own filter and wrap settings. It stays on unit 0
    // until another is bound there.
    glBindSampler(0, nearest_);
}

void LayerCache::endFrame() {
    // In place and in any order: a steady frame allocates nothing.
    for (size_t i = 0; i < patches_.size();) {
        if (patches_[i]->used) {
            patches_[i++]->used = false;
            continue;
        }
        // Must come before the move, which destroys the patch and with it the GL names to delete.
        release(*patches_[i]);
        patches_[i] = std::move(patches_.back());
        patches_.pop_back();
    }
}

void LayerCache::clear() {
    // Patches go before pages, because release() looks up a patch's page by index.
    for (auto& p : patches_) release(*p);
    patches_.clear();
    for (auto& page : pages_) {
        glDeleteFramebuffers(1, &page->fbo);
        glDeleteTextures(1, &page->texture);
    }
    pages_.clear();
}

}  // namespace sh::gles3
