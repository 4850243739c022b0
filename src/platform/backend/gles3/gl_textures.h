#pragma once
// GPU copies of the game's textures, made on first use of each Texture (its
// `gpu` handle points at the copy). Pictures are stored with premultiplied
// alpha. A picture drawn smaller than its own size gets a chain of
// box-filtered mipmaps, made here when it is first drawn (some drivers make
// them far slower), so scaled-down sprites keep clean edges; one drawn at its
// own size or larger has none: they would only cost memory and slower
// sampling. The decoded pixels are freed once the first draw has decided. A
// picture that cannot be decoded is an error naming its file.
//
// Detail follows the screen: a picture only ever drawn at under half its size
// never samples its full-size level, so the GPU copy starts at the largest
// level its draws blend (the same box-filtered chain from there down, so it
// draws the same). When a later draw needs finer levels (a window made larger,
// an object grown), the picture is decoded again and its copy replaced; the
// copy never gets coarser again, so that happens a few times at most.
//
// Residency: a picture that only the background layer (the still run drawn
// over the camera's background: the scenery at the back) has shown for
// kCoveredFrames frames, with no draw of its own in that time, lets go of its
// GL copy: the layer holds all of it that the screen shows. A draw that needs
// it again (the layer went: the window was resized, the scenery changed) reads
// it from its file again, at the detail that draw needs, and keeps it from
// then on (scenery that changed once may change again). The layers of things
// in play come and go as the play moves them, so a picture one of those shows
// counts as drawn; so does one merely off screen keep its copy: reading those
// again mid-play would cost frame time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <GLES3/gl3.h>

#include "platform/core/assets.h"

namespace sh::gles3 {

// Frees a picture's pixels: stb_image's own buffer, or a block of memory of its own (a picture
// decoded ahead) that goes back to the system at once, whichever thread frees it.
struct PixelsFree {
    size_t blockBytes = 0;  // 0: stb_image's buffer
    void operator()(unsigned char* p) const;
};
using PixelBuffer = std::unique_ptr<unsigned char, PixelsFree>;

// A picture file decoded into bottom-up rows of premultiplied RGBA (uv 0,0 is its lower-left
// corner); without pixels when it does not decode, `error` then saying why. With `mipmapped`
// the levels below level 0 follow it in the same buffer (buildMipmaps).
struct DecodedPicture {
    PixelBuffer pixels;
    int width = 0, height = 0;
    bool mipmapped = false;
    std::string error;
};
// Safe to call on any thread.
DecodedPicture decodePicture(const std::string& file);
// The same with its mipmap levels, in a block of its own (see PixelsFree): for a picture
// decoded on one thread and let go on another. Safe to call on any thread.
DecodedPicture decodePictureWithMipmaps(const std::string& file);

class FirstFramePrefetch;

// The bytes of the mipmap levels below level 0 of a w x h picture.
size_t mipmapBytes(int channels, int w, int h);
// Those levels of an 8-bit picture (1 or 4 channels), one after another in `out`, each pixel
// the rounded mean of up to 2x2 pixels of the level above. Any thread.
void buildMipmaps(int channels, const unsigned char* pixels, int w, int h, unsigned char* out);
// Uploads such levels of a w x h picture into the bound GL_TEXTURE_2D.
void uploadMipLevels(int channels, const unsigned char* levels, int w, int h);
// Both at once.
void uploadMipmaps(int channels, const unsigned char* pixels, int w, int h);

// How a draw samples its texture: tiled (or offset) pictures repeat, others clamp; a
// picture drawn smaller than its own size is `minified` and sampled through its mipmaps.
struct Sampling {
    bool repeat = false;
    bool minified = false;
    // Texels per window pixel where the draw squeezes the picture least (0: not known, and
    // every level is kept). Only read when `minified`.
    float leastTexelsPerPixel = 0;
};

// How many of a picture's largest mipmap levels draws at `leastTexelsPerPixel` leave out
// (blend under 1% of), keeping a base of at least kMinDetailBase texels on the longer side.
int levelsLeftOut(int width, int height, float leastTexelsPerPixel);
constexpr int kMinDetailBase = 64;

class TextureCache {
public:
    TextureCache();
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // Decodes the picture of `t` on its first use, so that its size is known; throws DataError
    // when its file cannot be decoded. Its GL copy is made when it is first bound.
    void prepare(Texture* t);
    // Binds the texture (white when null) and the sampler that fits the draw: makes its GL copy
    // at the detail the draw needs, or a finer one when it holds too little.
    void bind(Texture* t, Sampling s);
    // Levels of the picture left out of `t`'s GL copy (0 for one not yet made); for tests.
    int levelsLeftOutOf(const Texture& t) const;
    // Lets go of the GL copy of every picture but those in `keep` (sorted); one drawn again
    // is read from its file again.
    void releaseAllBut(const std::vector<const Texture*>& keep);
    // Binds a texture of the backend's own (the font atlas), which keeps a full mipmap chain.
    void bindMipmapped(GLuint id);

    // `t` is shown this frame by a still layer standing for its draw (`background`: the one
    // over the camera's background).
    void shownByLayer(const Texture* t, bool background);
    // Ends the frame: lets go of the copies of pictures only the background layer has shown
    // for long enough.
    void endFrame();
    // Frames a picture is shown by that layer alone before its copy goes (checked every
    // kSweepFrames). A scene's background layer is made in its second frame; its pictures go
    // well under a second later, once the scene has shown it stands (one that settles in its
    // first frames remakes the layer first), and before the play brings in more pictures.
    static constexpr uint64_t kCoveredFrames = 32, kSweepFrames = 8;
    // Whether `t` has a GL copy now, and how often its file was read; for tests.
    static bool hasCopy(const Texture& t);
    static int readsOf(const Texture& t);

    // Pictures decoded ahead of their first draw are taken from here (null: none).
    void setPrefetch(FirstFramePrefetch* p) { prefetch_ = p; }

private:
    struct Gpu {
        GLuint id = 0;  // 0 until first bound
        bool mipmapped = false;
        int leftOut = 0;            // the copy's level 0 is the picture's level `leftOut`
        PixelBuffer pixels;         // until the first draw
        bool mipmapsAhead = false;  // `pixels` holds the mipmap levels too
        uint64_t boundAt = 0;       // the last frame that drew it, or showed it in a layer of play
        uint64_t coveredAt = 0;     // the last frame the background layer showed it
        int reads = 0;              // times its file was decoded
        bool resident = false;      // read again after its copy went: never let go again
    };
    Gpu& gpuOf(Texture& t);
    Gpu& decode(Texture& t);
    void readAgain(Texture& t, Gpu& g);
    void makeCopy(const Texture& t, Gpu& g, int leftOut, bool mipmapped);
    GLuint sampler(Sampling s) const;
    Gpu white_;
    GLuint samplers_[4] = {};  // [repeat][minified]
    std::vector<std::pair<Texture*, std::unique_ptr<Gpu>>> made_;
    FirstFramePrefetch* prefetch_ = nullptr;
    uint64_t frame_ = 1;
};

}  // namespace sh::gles3
