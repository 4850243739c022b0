#pragma once
// What the first frame needs, made ready on a thread of its own while the
// window opens: the font atlas baked, the pictures decoded and their mipmaps
// made. Decoding is most of the first frame's work, and the window's start
// leaves the second core idle. The renderer takes each thing when it first
// needs it: one the thread has made is handed over, one it is making is
// waited for, one it has not reached is made by the caller itself (the thread
// skips it). The pictures are the ones the loaded scene shows
// (`firstFramePictures`, in the order it draws them); one the first frame
// does not take is let go with the prefetch, and is decoded when it is first
// drawn, as any other.
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/backend/gles3/font_atlas.h"
#include "platform/backend/gles3/gl_textures.h"

namespace sh {
class Engine;
}

namespace sh::gles3 {

// The pictures of the enabled renderers on active objects and of the UI's draw list, each once,
// in the order the first frame draws them.
std::vector<const Texture*> firstFramePictures(Engine& engine);

class FirstFramePrefetch {
public:
    // Starts baking the font in `fontFile`, then decoding `pictures` in their order, holding
    // at most `aheadBytes` of decoded pictures that were not taken yet (one picture at least):
    // the first frame's peak of memory holds them beside the GL's copies.
    FirstFramePrefetch(std::string fontFile, std::vector<const Texture*> pictures, size_t aheadBytes = kAheadBytes);
    // With the pictures in the order the first frame takes them, the thread stays ahead of it
    // with this much (the first frame's own peak holds it beside the driver's first draws).
    static constexpr size_t kAheadBytes = size_t{8} << 20;
    // Waits for what is being made, if anything; the rest is not started.
    ~FirstFramePrefetch();
    FirstFramePrefetch(const FirstFramePrefetch&) = delete;
    FirstFramePrefetch& operator=(const FirstFramePrefetch&) = delete;

    // The decoded picture of `t`, decoded here when the thread has not started it; nullopt when
    // `t` is not one of the pictures or was taken already. Main thread only.
    std::optional<DecodedPicture> take(const Texture& t);

    // The baked font (its texture not made yet); throws the DataError of a font that cannot be
    // read. Null once taken. Main thread only.
    std::unique_ptr<FontAtlas> takeFont();

private:
    enum class State { Queued, Decoding, Decoded, Taken };
    struct Slot {
        const Texture* texture;
        std::string file;  // copied: the thread reads nothing the main thread may change
        size_t bytes = 0;  // decoded, with its mipmaps (from the size its file's header gives)
        State state = State::Queued;
        DecodedPicture picture;
    };
    void work();

    std::mutex mutex_;
    std::condition_variable decoded_;
    std::condition_variable room_;  // a decoded picture was taken, or the prefetch is ending
    std::string fontFile_;
    size_t aheadBytes_ = 0, aheadLimit_ = 0;  // decoded and not taken; the most it may be
    State fontState_ = State::Queued;
    std::unique_ptr<FontAtlas> font_;
    std::exception_ptr fontError_;
    std::vector<Slot> slots_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace sh::gles3
