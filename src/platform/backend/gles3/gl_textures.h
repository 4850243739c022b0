#pragma once
// GPU copies of the game's textures, made on first use of each Texture (its
// `gpu` handle points at the copy). Pictures are stored with premultiplied
// alpha. Most are drawn at their own size or larger, where a mipmap chain
// would only cost memory, start time and slower sampling, so a texture gets
// its mipmaps (made by the GL) the first time it is drawn smaller than its own
// size, and scaled-down sprites keep clean edges from then on. A picture that
// cannot be decoded is an error naming its file.
#include <memory>
#include <vector>

#include <GLES3/gl3.h>

#include "platform/core/assets.h"

namespace sh::gles3 {

// How a draw samples its texture: tiled (or offset) pictures repeat, others clamp; a
// picture drawn smaller than its own size is `minified` and sampled through its mipmaps.
struct Sampling {
    bool repeat = false;
    bool minified = false;
};

class TextureCache {
public:
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The GL texture of `t` (white when null); throws DataError when its file cannot be decoded.
    GLuint get(Texture* t);
    // True when every pixel of `t` is fully opaque (null, the white texture, is).
    bool opaque(Texture* t);
    // Binds the texture and the sampler that fits the draw, making its mipmaps when first minified.
    void bind(Texture* t, Sampling s);
    // Binds a texture of the backend's own (the font atlas), which keeps a full mipmap chain.
    void bindMipmapped(GLuint id);

private:
    struct Gpu {
        GLuint id = 0;
        bool opaque = true;
        bool mipmapped = false;
    };
    Gpu& gpuOf(Texture& t);
    Gpu& upload(Texture& t);
    GLuint sampler(Sampling s) const;
    Gpu white_;
    GLuint samplers_[4] = {};  // [repeat][minified]
    std::vector<std::pair<Texture*, std::unique_ptr<Gpu>>> made_;
};

}  // namespace sh::gles3
