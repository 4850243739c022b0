#pragma once
// Pictures decoded ahead of their first draw, on a thread of their own, while
// the window opens: decoding is most of the first frame's work, and the
// window's start leaves the second core idle. The renderer takes each picture
// when it first draws it: a picture the thread has decoded is handed over, one
// it is decoding is waited for, one it has not reached is decoded by the
// caller itself (the thread skips it). The pictures are the ones the loaded
// scene shows (`firstFramePictures`); one the first frame does not take is let
// go with the prefetch, and is decoded when it is first drawn, as any other.
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/backend/gles3/gl_textures.h"

namespace sh {
class Engine;
}

namespace sh::gles3 {

// The pictures of the enabled renderers on active objects and of the UI's draw list, each once,
// in the order they are found.
std::vector<const Texture*> firstFramePictures(Engine& engine);

class PicturePrefetch {
public:
    // Starts decoding `pictures`, in their order.
    explicit PicturePrefetch(std::vector<const Texture*> pictures);
    // Waits for the picture being decoded, if any; the others are not started.
    ~PicturePrefetch();
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;

    // The decoded picture of `t`, decoded here when the thread has not started it; nullopt when
    // `t` is not one of the pictures or was taken already. Main thread only.
    std::optional<DecodedPicture> take(const Texture& t);

private:
    enum class State { Queued, Decoding, Decoded, Taken };
    struct Slot {
        const Texture* texture;
        std::string file;  // copied: the thread reads nothing the main thread may change
        State state = State::Queued;
        DecodedPicture picture;
    };
    void work();

    std::mutex mutex_;
    std::condition_variable decoded_;
    std::vector<Slot> slots_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace sh::gles3
