#include "platform/backend/gles3/gl_textures.h"

#include <algorithm>
#include <cstring>

#include <stb/stb_image.h>

namespace sh::gles3 {

namespace {

GLuint makeSampler(GLenum wrap) {
    GLuint s = 0;
    glGenSamplers(1, &s);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));
    return s;
}

GLuint uploadRgba(const unsigned char* pixels, int w, int h) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    uploadWithMipmaps(4, pixels, w, h);
    return id;
}

// The next mipmap level: each pixel the mean of up to 2x2 pixels of the level above.
std::vector<unsigned char> halve(const std::vector<unsigned char>& src, int w, int h, int channels, int& nw, int& nh) {
    nw = w > 1 ? w / 2 : 1;
    nh = h > 1 ? h / 2 : 1;
    std::vector<unsigned char> dst(static_cast<size_t>(nw) * static_cast<size_t>(nh) * static_cast<size_t>(channels));
    const auto at = [&](int x, int y, int c) {
        return static_cast<unsigned>(src[(static_cast<size_t>(std::min(y, h - 1)) * static_cast<size_t>(w) +
                                          static_cast<size_t>(std::min(x, w - 1))) * static_cast<size_t>(channels) +
                                         static_cast<size_t>(c)]);
    };
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x)
            for (int c = 0; c < channels; ++c) {
                const unsigned sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                                     at(2 * x + 1, 2 * y + 1, c);
                dst[(static_cast<size_t>(y) * static_cast<size_t>(nw) + static_cast<size_t>(x)) *
                        static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<unsigned char>((sum + 2) / 4);
            }
    return dst;
}

}  // namespace

void uploadWithMipmaps(int channels, const unsigned char* pixels, int w, int h) {
    const GLenum format = channels == 4 ? GL_RGBA : GL_RED;
    const GLint internal = channels == 4 ? GL_RGBA8 : GL_R8;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    std::vector<unsigned char> level(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(channels));
    for (GLint n = 1; w > 1 || h > 1; ++n) {
        int nw = 0, nh = 0;
        level = halve(level, w, h, channels, nw, nh);
        w = nw;
        h = nh;
        glTexImage2D(GL_TEXTURE_2D, n, internal, w, h, 0, format, GL_UNSIGNED_BYTE, level.data());
    }
}

TextureCache::TextureCache() {
    const unsigned char white[4] = {255, 255, 255, 255};
    white_ = uploadRgba(white, 1, 1);
    clampSampler_ = makeSampler(GL_CLAMP_TO_EDGE);
    repeatSampler_ = makeSampler(GL_REPEAT);
}

TextureCache::~TextureCache() {
    for (auto& [tex, gpu] : made_) {
        glDeleteTextures(1, &gpu->id);
        if (tex->gpu == gpu.get()) tex->gpu = nullptr;
    }
    glDeleteTextures(1, &white_);
    glDeleteSamplers(1, &clampSampler_);
    glDeleteSamplers(1, &repeatSampler_);
}

GLuint TextureCache::get(Texture* t) {
    if (!t) return white_;
    if (t->gpu) return static_cast<Gpu*>(t->gpu)->id;
    return upload(*t);
}

void TextureCache::bind(Texture* t, bool repeat) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, get(t));
    glBindSampler(0, repeat ? repeatSampler_ : clampSampler_);
}

GLuint TextureCache::upload(Texture& t) {
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(t.file.c_str(), &w, &h, &n, 4);
    if (!px) throw DataError(t.file + ": texture \"" + t.name + "\" cannot be decoded (" + stbi_failure_reason() + ")");
    // Rows go bottom-up (uv 0,0 is the picture's lower-left corner) and colour is premultiplied.
    const size_t row = static_cast<size_t>(w) * 4;
    std::vector<unsigned char> flipped(row * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        const unsigned char* src = px + row * static_cast<size_t>(h - 1 - y);
        unsigned char* dst = flipped.data() + row * static_cast<size_t>(y);
        for (size_t i = 0; i < row; i += 4) {
            const unsigned a = src[i + 3];
            for (int c = 0; c < 3; ++c) dst[i + c] = static_cast<unsigned char>((src[i + c] * a + 127) / 255);
            dst[i + 3] = static_cast<unsigned char>(a);
        }
    }
    stbi_image_free(px);
    t.width = w;
    t.height = h;
    auto gpu = std::make_unique<Gpu>();
    gpu->id = uploadRgba(flipped.data(), w, h);
    t.gpu = gpu.get();
    made_.emplace_back(&t, std::move(gpu));
    return made_.back().second->id;
}

}  // namespace sh::gles3
