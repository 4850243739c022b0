#pragma once
// Which part of the window a frame has to draw. Every draw of a frame (scene
// and UI, in drawing order) is recorded as a key (a hash of everything that
// decides its pixels) and the window rectangle it can touch. Against the
// previous frame's list, the draws that kept their key, in the same order
// among themselves, leave their pixels as they were; every other draw, new,
// changed or gone, damages its rectangle, old and new. A pixel outside the
// damage is covered by the same draws in the same order as before, so it
// reads as it did.
//
// The back buffer holds the frame of `age` frames ago (the platform says; 0 is
// not known): what has to be drawn is the damage of the last `age` frames
// together. The whole window is drawn when the age is not known or older than
// the damage kept, after a resize, and in a frame the caller marks as drawn
// whole (a new view or background, a frame kept for a screenshot).
#include <array>
#include <cstdint>
#include <vector>

#include "platform/backend/gles3/layer_cache.h"

namespace sh::gles3 {

// Builds a draw's key: FNV-1a over the bytes of what decides its pixels.
class KeyHash {
public:
    KeyHash& bytes(const void* data, size_t n);
    template <class T>
    KeyHash& add(const T& v) {
        return bytes(&v, sizeof v);
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 1469598103934665603ULL;
};

class FrameDamage {
public:
    // Frames of damage kept: back buffers older than this are drawn whole.
    static constexpr int kHistory = 4;

    // Starts a frame of a window of w x h pixels.
    void begin(int w, int h);
    // Every pixel of this frame changes (a new view or background): it is drawn whole, and so
    // is every back buffer older than it.
    void invalidate();
    // One draw, in drawing order.
    void add(uint64_t key, const PixelRect& rect);
    // Ends the list: the rectangle to draw into a back buffer `age` frames old (the whole
    // window when `whole`: a frame kept for a screenshot; or when the age cannot tell).
    PixelRect finish(int age, bool whole);
    // This frame's own change against the previous frame (valid after finish).
    const PixelRect& changed() const { return changed_; }

private:
    struct Record {
        uint64_t key;
        PixelRect rect;
    };
    struct Past {
        PixelRect rect;
        bool whole = true;  // nothing known before this frame
    };
    std::vector<Record> current_, previous_;
    std::vector<char> matched_;             // per previous record
    std::array<Past, kHistory> history_{};  // [0] this frame's change, [1] the one before...
    PixelRect window_, changed_;
    bool allChanged_ = true;
};

}  // namespace sh::gles3
