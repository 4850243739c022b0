#include "platform/backend/gles3/gl_textures.h"

#include <algorithm>

#include <stb/stb_image.h>

namespace sh::gles3 {

namespace {

GLuint makeSampler(GLenum wrap, bool mipmapped) {
    GLuint s = 0;
    glGenSamplers(1, &s);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrap));
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrap));
    return s;
}

GLuint uploadRgba(const unsigned char* pixels, int w, int h) {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return id;
}

// The next mipmap level into `dst`: pixels past an odd edge repeat the last row or column.
void halve(const unsigned char* src, int w, int h, int channels, unsigned char* dst, int nw, int nh) {
    const size_t c = static_cast<size_t>(channels), row = static_cast<size_t>(w) * c;
    for (int y = 0; y < nh; ++y) {
        const unsigned char* r0 = src + static_cast<size_t>(std::min(2 * y, h - 1)) * row;
        const unsigned char* r1 = src + static_cast<size_t>(std::min(2 * y + 1, h - 1)) * row;
        unsigned char* out = dst + static_cast<size_t>(y) * static_cast<size_t>(nw) * c;
        for (int x = 0; x < nw; ++x) {
            const size_t a = static_cast<size_t>(std::min(2 * x, w - 1)) * c;
            const size_t b = static_cast<size_t>(std::min(2 * x + 1, w - 1)) * c;
            for (size_t k = 0; k < c; ++k)
                out[static_cast<size_t>(x) * c + k] =
                    static_cast<unsigned char>((r0[a + k] + r0[b + k] + r1[a + k] + r1[b + k] + 2u) / 4u);
        }
    }
}

// Turns stb's top-down straight-alpha rows into bottom-up premultiplied ones (uv 0,0 is the
// picture's lower-left corner), in place: row pairs swap as they are converted.
void premultiplyAndFlip(unsigned char* px, int w, int h) {
    const size_t row = static_cast<size_t>(w) * 4;
    const auto convert = [&](unsigned char* p) {
        for (size_t i = 0; i < row; i += 4) {
            const unsigned a = p[i + 3];
            for (int c = 0; c < 3; ++c) p[i + c] = static_cast<unsigned char>((p[i + c] * a + 127) / 255);
        }
    };
    for (int y = 0, z = h - 1; y <= z; ++y, --z) {
        unsigned char* a = px + row * static_cast<size_t>(y);
        unsigned char* b = px + row * static_cast<size_t>(z);
        convert(a);
        if (a != b) {
            convert(b);
            std::swap_ranges(a, a + row, b);
        }
    }
}

// The picture's file decoded into premultiplied bottom-up rows (free with stbi_image_free).
unsigned char* decodeFile(const Texture& t, int& w, int& h) {
    int n = 0;
    unsigned char* px = stbi_load(t.file.c_str(), &w, &h, &n, 4);
    if (!px) throw DataError(t.file + ": texture \"" + t.name + "\" cannot be decoded (" + stbi_failure_reason() + ")");
    premultiplyAndFlip(px, w, h);
    return px;
}

}  // namespace

int levelsLeftOut(int width, int height, float leastTexelsPerPixel) {
    // A draw at t texels a pixel blends levels log2(t) and the one above; at 2^(n - 0.01)
    // texels a pixel or more, levels above n weigh under 1% (and the float error of a draw
    // at exactly 2^n does not keep a level it never needs).
    constexpr float kUnderOnePercent = 0.99309f;  // 2^-0.01
    int n = 0;
    while (leastTexelsPerPixel >= kUnderOnePercent * static_cast<float>(2 << n) &&
           (std::max(width, height) >> (n + 1)) >= kMinDetailBase)
        ++n;
    return n;
}

void uploadMipmaps(int channels, const unsigned char* pixels, int w, int h) {
    const GLenum format = channels == 4 ? GL_RGBA : GL_RED;
    const GLint internal = channels == 4 ? GL_RGBA8 : GL_R8;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const size_t c = static_cast<size_t>(channels);
    std::vector<unsigned char> above, level(static_cast<size_t>(std::max(1, w / 2)) * static_cast<size_t>(std::max(1, h / 2)) * c);
    const unsigned char* src = pixels;
    for (GLint n = 1; w > 1 || h > 1; ++n) {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        level.resize(static_cast<size_t>(nw) * static_cast<size_t>(nh) * c);
        halve(src, w, h, channels, level.data(), nw, nh);
        glTexImage2D(GL_TEXTURE_2D, n, internal, nw, nh, 0, format, GL_UNSIGNED_BYTE, level.data());
        above.swap(level);
        src = above.data();
        w = nw;
        h = nh;
    }
}

void TextureCache::PixelsFree::operator()(unsigned char* p) const { stbi_image_free(p); }

TextureCache::TextureCache() {
    const unsigned char white[4] = {255, 255, 255, 255};
    white_.id = uploadRgba(white, 1, 1);
    for (int repeat = 0; repeat < 2; ++repeat)
        for (int minified = 0; minified < 2; ++minified)
            samplers_[repeat * 2 + minified] = makeSampler(repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE, minified != 0);
}

TextureCache::~TextureCache() {
    for (auto& [tex, gpu] : made_) {
        glDeleteTextures(1, &gpu->id);
        if (tex->gpu == gpu.get()) tex->gpu = nullptr;
    }
    glDeleteTextures(1, &white_.id);
    glDeleteSamplers(4, samplers_);
}

TextureCache::Gpu& TextureCache::gpuOf(Texture& t) { return t.gpu ? *static_cast<Gpu*>(t.gpu) : decode(t); }

void TextureCache::prepare(Texture* t) {
    if (t) gpuOf(*t);
}

int TextureCache::levelsLeftOutOf(const Texture& t) const { return t.gpu ? static_cast<const Gpu*>(t.gpu)->leftOut : 0; }

GLuint TextureCache::sampler(Sampling s) const { return samplers_[(s.repeat ? 2 : 0) + (s.minified ? 1 : 0)]; }

void TextureCache::bind(Texture* t, Sampling s) {
    glActiveTexture(GL_TEXTURE0);
    if (!t) {
        // The white texture has one texel: minified or not, it reads the same without mipmaps.
        glBindTexture(GL_TEXTURE_2D, white_.id);
        s.minified = false;
        glBindSampler(0, sampler(s));
        return;
    }
    Gpu& g = gpuOf(*t);
    const int wanted = s.minified ? levelsLeftOut(t->width, t->height, s.leastTexelsPerPixel) : 0;
    if (!g.id) {
        makeCopy(*t, g, wanted, s.minified);
    } else if (wanted < g.leftOut) {
        // Drawn larger than its copy has detail for: the picture is read again.
        int w = 0, h = 0;
        g.pixels.reset(decodeFile(*t, w, h));
        t->width = w;
        t->height = h;
        makeCopy(*t, g, s.minified ? levelsLeftOut(w, h, s.leastTexelsPerPixel) : 0, true);
    } else {
        glBindTexture(GL_TEXTURE_2D, g.id);
        if (s.minified && !g.mipmapped) {
            // First drawn small after its pixels were let go: the GL makes the chain.
            glGenerateMipmap(GL_TEXTURE_2D);
            g.mipmapped = true;
        }
    }
    g.pixels.reset();  // the GL keeps its own copy
    glBindSampler(0, sampler(s));
}

void TextureCache::releaseAllBut(const std::vector<const Texture*>& keep) {
    // In place: the kept entries close up, the others are deleted.
    size_t kept = 0;
    for (size_t i = 0; i < made_.size(); ++i) {
        auto& [tex, gpu] = made_[i];
        if (std::binary_search(keep.begin(), keep.end(), tex)) {
            if (kept != i) made_[kept] = std::move(made_[i]);
            ++kept;
            continue;
        }
        glDeleteTextures(1, &gpu->id);
        if (tex->gpu == gpu.get()) tex->gpu = nullptr;
    }
    made_.resize(kept);
}

void TextureCache::bindMipmapped(GLuint id) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);
    glBindSampler(0, 0);
}

TextureCache::Gpu& TextureCache::decode(Texture& t) {
    int w = 0, h = 0;
    auto gpu = std::make_unique<Gpu>();
    gpu->pixels.reset(decodeFile(t, w, h));
    t.width = w;
    t.height = h;
    t.gpu = gpu.get();
    made_.emplace_back(&t, std::move(gpu));
    return *made_.back().second;
}

// Uploads the picture's level `leftOut` and, when `mipmapped`, the levels below it, from its
// decoded pixels into `g`'s texture (made here on the first call).
void TextureCache::makeCopy(const Texture& t, Gpu& g, int leftOut, bool mipmapped) {
    const unsigned char* base = g.pixels.get();
    int w = t.width, h = t.height;
    std::vector<unsigned char> above, level;
    for (int n = 0; n < leftOut; ++n) {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        level.resize(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4);
        halve(base, w, h, 4, level.data(), nw, nh);
        above.swap(level);
        base = above.data();
        w = nw;
        h = nh;
    }
    if (!g.id) glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    // The texture's own filter (draws sample through sampler objects) tells the driver whether
    // to make room for a chain below level 0 as it stores level 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, base);
    if (mipmapped) uploadMipmaps(4, base, w, h);
    g.leftOut = leftOut;
    g.mipmapped = mipmapped;
}

}  // namespace sh::gles3
