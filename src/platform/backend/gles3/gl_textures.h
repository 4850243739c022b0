#pragma once
// GPU copies of the game's textures, made on first use of each Texture (its
// `gpu` handle points at the copy). Pictures are stored with premultiplied
// alpha and mipmaps, so scaled-down sprites keep clean edges. A picture that
// cannot be decoded is an error naming its file.
#include <memory>
#include <vector>

#include <GLES3/gl3.h>

#include "platform/core/assets.h"

namespace sh::gles3 {

// Uploads an 8-bit picture (rows bottom-up or top-down, as the caller samples it) into the
// bound GL_TEXTURE_2D with a full chain of box-filtered mipmaps made here: some drivers make
// them far slower than the few milliseconds this takes.
void uploadWithMipmaps(int channels, const unsigned char* pixels, int w, int h);

class TextureCache {
public:
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The GL texture of `t` (white when null); throws DataError when its file cannot be decoded.
    GLuint get(Texture* t);
    // Binds the texture and the sampler that fits: repeat when tiled or offset, clamp otherwise.
    void bind(Texture* t, bool repeat);

private:
    struct Gpu {
        GLuint id = 0;
    };
    GLuint upload(Texture& t);
    GLuint white_ = 0, clampSampler_ = 0, repeatSampler_ = 0;
    std::vector<std::pair<Texture*, std::unique_ptr<Gpu>>> made_;
};

}  // namespace sh::gles3
