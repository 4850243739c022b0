#include "platform/backend/gles3/gl_textures.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#define SH_PICTURE_BLOCKS 1
#include <sys/mman.h>
#endif

#include <stb/stb_image.h>

#include "platform/backend/gles3/first_frame_prefetch.h"
#include "platform/core/data_file.h"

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

// One row of straight alpha into premultiplied alpha; `dst` may be `src`.
void premultiplyRow(const unsigned char* src, unsigned char* dst, size_t bytes) {
    for (size_t i = 0; i < bytes; i += 4) {
        const unsigned a = src[i + 3];
        for (int c = 0; c < 3; ++c) dst[i + c] = static_cast<unsigned char>((src[i + c] * a + 127) / 255);
        dst[i + 3] = static_cast<unsigned char>(a);
    }
}

// Turns stb's top-down straight-alpha rows into bottom-up premultiplied ones (uv 0,0 is the
// picture's lower-left corner), in place: row pairs swap as they are converted.
void premultiplyAndFlip(unsigned char* px, int w, int h) {
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 0, z = h - 1; y <= z; ++y, --z) {
        unsigned char* a = px + row * static_cast<size_t>(y);
        unsigned char* b = px + row * static_cast<size_t>(z);
        premultiplyRow(a, a, row);
        if (a != b) {
            premultiplyRow(b, b, row);
            std::swap_ranges(a, a + row, b);
        }
    }
}

#ifdef SH_PICTURE_BLOCKS
unsigned char* mapBlock(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<unsigned char*>(p);
}
#else
unsigned char* mapBlock(size_t bytes) { return static_cast<unsigned char*>(std::malloc(bytes)); }
#endif

// stb_image's RGBA pixels of a data file (opened as every data file is: a regular file only),
// or those of a registered picture format's file, or null with pic.error saying why. Either
// is freed with stbi_image_free (stb_image allocates with malloc).
unsigned char* loadRgba(const std::string& file, DecodedPicture& pic) {
    if (const PictureFormat* format = pictureFormatOf(file)) {
        unsigned char* pixels = format->decode(file, pic.width, pic.height, pic.error);
        if (!pixels && pic.error.empty()) pic.error = "it cannot be drawn";
        return pixels;
    }
    FilePtr f;
    try {
        f = openDataFile(file);
    } catch (const DataError& e) {
        pic.error = e.what();
        return nullptr;
    }
    if (!f) {
        pic.error = "the file is missing";
        return nullptr;
    }
    int n = 0;
    unsigned char* pixels = stbi_load_from_file(f.get(), &pic.width, &pic.height, &n, 4);
    if (!pixels) {
        // stb_image leaves some failures without a reason (an empty one, or none at all).
        const char* why = stbi_failure_reason();
        pic.error = why && *why ? why : "stb_image cannot decode it";
    }
    return pixels;
}

// The picture, or the error naming its file when it did not decode.
DecodedPicture decoded(const Texture& t, DecodedPicture pic) {
    if (!pic.pixels) throw DataError(t.file + ": texture \"" + t.name + "\" cannot be decoded (" + pic.error + ")");
    return pic;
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

size_t mipmapBytes(int channels, int w, int h) {
    size_t bytes = 0;
    while (w > 1 || h > 1) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        bytes += static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(channels);
    }
    return bytes;
}

void buildMipmaps(int channels, const unsigned char* pixels, int w, int h, unsigned char* out) {
    const unsigned char* above = pixels;
    while (w > 1 || h > 1) {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        halve(above, w, h, channels, out, nw, nh);
        above = out;
        out += static_cast<size_t>(nw) * static_cast<size_t>(nh) * static_cast<size_t>(channels);
        w = nw;
        h = nh;
    }
}

void uploadMipLevels(int channels, const unsigned char* levels, int w, int h) {
    const GLenum format = channels == 4 ? GL_RGBA : GL_RED;
    const GLint internal = channels == 4 ? GL_RGBA8 : GL_R8;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (GLint n = 1; w > 1 || h > 1; ++n) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        glTexImage2D(GL_TEXTURE_2D, n, internal, w, h, 0, format, GL_UNSIGNED_BYTE, levels);
        levels += static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(channels);
    }
}

void uploadMipmaps(int channels, const unsigned char* pixels, int w, int h) {
    std::vector<unsigned char> levels(mipmapBytes(channels, w, h));
    buildMipmaps(channels, pixels, w, h, levels.data());
    uploadMipLevels(channels, levels.data(), w, h);
}

void PixelsFree::operator()(unsigned char* p) const {
    if (!blockBytes) stbi_image_free(p);
#ifdef SH_PICTURE_BLOCKS
    else
        munmap(p, blockBytes);
#else
    else
        std::free(p);
#endif
}

DecodedPicture decodePicture(const std::string& file) {
    DecodedPicture pic;
    pic.pixels.reset(loadRgba(file, pic));
    if (!pic.pixels) return pic;
    premultiplyAndFlip(pic.pixels.get(), pic.width, pic.height);
    return pic;
}

DecodedPicture decodePictureWithMipmaps(const std::string& file) {
    DecodedPicture pic;
    PixelBuffer stb(loadRgba(file, pic));
    if (!stb) return pic;
    // stb_image's buffer stays with this thread's allocator, which reuses it for the next
    // picture; the block holds level 0 converted (top row last) and the levels below it.
    const size_t row = static_cast<size_t>(pic.width) * 4, bytes = row * static_cast<size_t>(pic.height);
    const size_t total = bytes + mipmapBytes(4, pic.width, pic.height);
    unsigned char* block = mapBlock(total);
    if (!block) {
        premultiplyAndFlip(stb.get(), pic.width, pic.height);
        pic.pixels = std::move(stb);
        return pic;
    }
    pic.pixels = PixelBuffer(block, PixelsFree{total});
    for (int y = 0; y < pic.height; ++y)
        premultiplyRow(stb.get() + row * static_cast<size_t>(y), block + row * static_cast<size_t>(pic.height - 1 - y),
                       row);
    buildMipmaps(4, block, pic.width, pic.height, block + bytes);
    pic.mipmapped = true;
    return pic;
}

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

int TextureCache::levelsLeftOutOf(const Texture& t) const {
    return t.gpu ? static_cast<const Gpu*>(t.gpu)->leftOut : 0;
}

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
    g.boundAt = frame_;
    const int wanted = s.minified ? levelsLeftOut(t->width, t->height, s.leastTexelsPerPixel) : 0;
    if (!g.id) {
        if (!g.pixels) {
            // Its copy went while the background layer showed it, and that layer went: scenery
            // that changes keeps its copy from now on, so it is read again once at most.
            readAgain(*t, g);
            g.resident = true;
        }
        makeCopy(*t, g, wanted, s.minified);
    } else if (wanted < g.leftOut) {
        // Drawn larger than its copy has detail for: the picture is read again.
        readAgain(*t, g);
        makeCopy(*t, g, s.minified ? levelsLeftOut(t->width, t->height, s.leastTexelsPerPixel) : 0, true);
    } else {
        glBindTexture(GL_TEXTURE_2D, g.id);
        if (s.minified && !g.mipmapped) {
            // First drawn small after its pixels were let go: the GL makes the chain.
            glGenerateMipmap(GL_TEXTURE_2D);
            g.mipmapped = true;
        }
    }
    g.pixels.reset();  // the GL keeps its own copy
    g.mipmapsAhead = false;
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

void TextureCache::shownByLayer(const Texture* t, bool background) {
    if (!t || !t->gpu) return;
    Gpu& g = *static_cast<Gpu*>(t->gpu);
    (background ? g.coveredAt : g.boundAt) = frame_;
}

void TextureCache::endFrame() {
    const uint64_t frame = frame_++;
    if (frame % kSweepFrames) return;
    for (auto& entry : made_) {
        Gpu& g = *entry.second;
        // Shown by the background layer this frame and drawn by nothing else for kCoveredFrames:
        // a layer is made by drawing its pictures, so that one has stood that long.
        if (g.id && !g.resident && g.coveredAt == frame && frame - g.boundAt >= kCoveredFrames) {
            glDeleteTextures(1, &g.id);
            g.id = 0;
            g.leftOut = 0;
            g.mipmapped = false;
        }
    }
}

bool TextureCache::hasCopy(const Texture& t) { return t.gpu && static_cast<const Gpu*>(t.gpu)->id != 0; }

int TextureCache::readsOf(const Texture& t) { return t.gpu ? static_cast<const Gpu*>(t.gpu)->reads : 0; }

void TextureCache::bindMipmapped(GLuint id) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, id);
    glBindSampler(0, 0);
}

TextureCache::Gpu& TextureCache::decode(Texture& t) {
    // In the first frame, which uploads nearly every picture it shows, the draws so far go to
    // the GL now: a driver that draws on other cores (a software one) draws them there while
    // this picture is decoded and copied, instead of all at the swap. Later frames upload a
    // picture now and then; flushing there only costs the driver memory.
    if (prefetch_) glFlush();
    std::optional<DecodedPicture> early = prefetch_ ? prefetch_->take(t) : std::nullopt;
    DecodedPicture pic = decoded(t, early ? std::move(*early) : decodePicture(t.file));
    auto gpu = std::make_unique<Gpu>();
    gpu->reads = 1;
    gpu->pixels = std::move(pic.pixels);
    gpu->mipmapsAhead = pic.mipmapped;
    t.width = pic.width;
    t.height = pic.height;
    t.gpu = gpu.get();
    made_.emplace_back(&t, std::move(gpu));
    return *made_.back().second;
}

// The picture's pixels from its file again, for a new copy of it.
void TextureCache::readAgain(Texture& t, Gpu& g) {
    DecodedPicture pic = decoded(t, decodePicture(t.file));
    t.width = pic.width;
    t.height = pic.height;
    g.pixels = std::move(pic.pixels);
    g.mipmapsAhead = false;
    ++g.reads;
}

// Uploads the picture's level `leftOut` and, when `mipmapped`, the levels below it, from its
// decoded pixels into `g`'s texture (made here on the first call).
void TextureCache::makeCopy(const Texture& t, Gpu& g, int leftOut, bool mipmapped) {
    const unsigned char* base = g.pixels.get();
    int w = t.width, h = t.height;
    std::vector<unsigned char> above, level;
    for (int n = 0; n < leftOut; ++n) {
        const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        if (g.mipmapsAhead) {
            base += static_cast<size_t>(w) * static_cast<size_t>(h) * 4;  // the levels follow one another
        } else {
            level.resize(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4);
            halve(base, w, h, 4, level.data(), nw, nh);
            above.swap(level);
            base = above.data();
        }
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
    if (mipmapped && g.mipmapsAhead)
        uploadMipLevels(4, base + static_cast<size_t>(w) * static_cast<size_t>(h) * 4, w, h);
    else if (mipmapped)
        uploadMipmaps(4, base, w, h);
    g.leftOut = leftOut;
    g.mipmapped = mipmapped;
}

}  // namespace sh::gles3
