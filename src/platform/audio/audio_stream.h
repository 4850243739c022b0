#pragma once
// A long clip (music) played as it is decoded: instead of the whole clip's
// samples, a stream holds the next kAheadSeconds of them. The game thread tops
// it up once a frame (fill(), from the backend's update) and whoever plays it
// takes from it (take(), the mixer on the device's thread, or OpenAL's queued
// buffers on the game's). A looping stream goes on from the clip's first frame
// when its last is decoded, without a gap: it sounds as the clip held whole and
// played in a loop does, sample for sample.
//
// Threads: one fills, one takes; they share a ring of frames and two counters,
// never a lock, and neither allocates after the stream is made. When fill()
// falls behind (a frame slower than the lead), take() hands out what it holds
// and counts a starve; the sound goes on once the stream is filled again.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/vorbis.h"

namespace sh {

struct AudioClip;

class AudioStream {
public:
    // Clips longer than this play streamed (the Vorbis reader marks them AudioClip::streamed).
    static constexpr double kStreamLongerThanSeconds = 5.0;
    // How far ahead of the player fill() decodes.
    static constexpr double kAheadSeconds = 0.4;

    // Opens the clip's file and decodes the first kAheadSeconds. Throws DataError when the file
    // cannot be read.
    AudioStream(const AudioClip& clip, bool loop);
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    int channels() const { return channels_; }
    int sampleRate() const { return rate_; }
    bool loops() const { return loop_; }
    // Frames the ring holds at most.
    size_t capacity() const { return capacity_; }

    // Decodes until kAheadSeconds are waiting (the filling thread).
    void fill();
    // Copies up to `frames` frames, interleaved, into `out`; how many (the playing thread).
    size_t take(int16_t* out, size_t frames);
    // Frames decoded and not taken yet.
    size_t waiting() const;
    // Every frame of a clip that does not loop has been taken (never true of a loop).
    bool finished() const;
    // How often take() found fewer frames than asked before the end.
    uint32_t starves() const { return starves_.load(std::memory_order_relaxed); }

private:
    VorbisFile file_;
    const bool loop_;
    const int channels_, rate_;
    const size_t capacity_;
    std::vector<int16_t> ring_;
    std::atomic<uint64_t> written_{0}, read_{0};  // frames, ever
    std::atomic<bool> decodedAll_{false};
    std::atomic<uint32_t> starves_{0};
};

}  // namespace sh
