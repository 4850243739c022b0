#pragma once
// Still layers drawn once. A run of consecutive scene draws whose every input
// (mesh, picture, colour, matrices, uv transform) is what it was in the
// previous frame is drawn once into a patch: a texture the size of the run's
// rectangle on screen, cleared to transparent. While the run stays the same,
// the patch stands for it, copied pixel for pixel and blended over the frame.
// Premultiplied "over" composites associatively, so the frame comes out the
// same (to within rounding of a level); the pictures under the run are not
// sampled again, mipmaps and all. A run that opens the frame is drawn over the
// camera's background in its layer, so that layer covers its rectangle and is
// copied without blending. Patches not used in a frame are freed at its end.
//
// Small transparent patches share pages: textures of kPageSize squared where
// patches are packed as they come (stb_rect_pack's skyline), a texel apart, so that the copies of
// consecutive patches of one page are drawn in one call. A page whose patches
// are all gone starts empty again. A page that has no room while over a third
// of what was placed on it is gone starts empty at once: its patches are
// dropped, and the runs they stood for make theirs again when next drawn. A
// patch that still finds no room (or is large, or opaque) gets a texture of
// its own. One page is the most: layers never hold much more than they did as
// textures of their own.
#include <cstdint>
#include <memory>
#include <vector>

#include <GLES3/gl3.h>
#include <stb/stb_rect_pack.h>

#include "platform/core/assets.h"
#include "platform/core/types.h"

namespace sh::gles3 {

// Everything that decides the pixels of one draw of a renderer.
struct DrawKey {
    const void* source = nullptr;  // null: never still (a closed mesh, a label)
    const Texture* texture = nullptr;
    Mat4 mvp{1}, model{1};
    Vec4 uv{1, 1, 0, 0};
    Color color;
    int mesh = 0;
    bool lit = false;
    // Cheap first test; equal keys have equal hashes.
    uint64_t hash = 0;

    void seal();  // computes the hash once the fields are set
    bool operator==(const DrawKey& o) const;
};

// A window-pixel rectangle, origin at the bottom left.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    long long area() const { return static_cast<long long>(w) * h; }
    bool empty() const { return w <= 0 || h <= 0; }
    PixelRect unite(const PixelRect& o) const;
    PixelRect clip(const PixelRect& o) const;
};

class LayerCache {
public:
    struct Patch {
        std::vector<DrawKey> keys;
        PixelRect rect;
        GLuint fbo = 0, texture = 0;  // its own, or its page's
        int page = -1;                // -1: a texture of its own
        int x = 0, y = 0;             // where its texels start in the texture
        Vec2 uv0{0}, uv1{1};          // its texels, as texture coordinates
        bool opaque = false;          // drawn over the background: copied, not blended
        bool used = false;
    };
    static constexpr int kPageSize = 1024, kMaxPages = 1;

    LayerCache();
    ~LayerCache();
    LayerCache(const LayerCache&) = delete;
    LayerCache& operator=(const LayerCache&) = delete;

    // The patch of this run of draws, or null when there is none yet.
    Patch* find(const DrawKey* keys, size_t count, bool opaque);
    // A new patch for the run, its frame buffer bound, the scissor on its texels and those
    // cleared to `base`: the background for an opaque patch, transparent black otherwise.
    // A transparent patch goes on the page of `near` (the texture of the layer copied just
    // before it) when there is room, so that the two copies stay one draw.
    Patch& create(const DrawKey* keys, size_t count, const PixelRect& rect, bool opaque, const Color& base,
                  GLuint near = 0);
    // Binds the patch's picture with the sampler that copies texels to pixels one to one.
    void bind(const Patch& p) const { bindTexture(p.texture); }
    void bindTexture(GLuint texture) const;
    // Frees the patches this frame did not use.
    void endFrame();
    void clear();

private:
    struct Page;
    bool place(Page& page, int w, int h, int& x, int& y);
    bool placeOnPage(Patch& p, size_t page);
    void emptyPage(size_t page);
    void release(Patch& p);
    std::vector<std::unique_ptr<Patch>> patches_;
    std::vector<std::unique_ptr<Page>> pages_;  // the packer's state points into itself: never moved
    GLuint nearest_ = 0;
};

}  // namespace sh::gles3
