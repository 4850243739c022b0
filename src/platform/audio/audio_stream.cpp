/*
 * Decodes a clip ahead of its player into a ring of frames shared by one filling and one taking
 * thread. The two counters only grow: their difference is what waits, and each modulo the capacity
 * is a place in the ring. fill() alone advances written_ and take() alone advances read_, each
 * after its copying is done, so neither side touches frames the other is using.
 */
#include "platform/audio/audio_stream.h"

#include <algorithm>
#include <cmath>

#include "platform/core/assets.h"

namespace sh {

AudioStream::AudioStream(const AudioClip& clip, bool loop)
    : file_(clip.file),
      loop_(loop),
      channels_(file_.channels()),
      rate_(file_.sampleRate()),
      capacity_(static_cast<size_t>(std::ceil(kAheadSeconds * rate_))),
      ring_(capacity_ * static_cast<size_t>(channels_)) {
    fill();
}

size_t AudioStream::waiting() const {
    return static_cast<size_t>(written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire));
}

void AudioStream::fill() {
    uint64_t written = written_.load(std::memory_order_relaxed);
    bool rewound = false;  // a rewind that decodes nothing ends the stream (no endless loop on a bad file)
    while (!decodedAll_.load(std::memory_order_relaxed)) {
        const size_t held = static_cast<size_t>(written - read_.load(std::memory_order_acquire));
        if (held >= capacity_) break;
        const size_t at = static_cast<size_t>(written % capacity_);
        // With a capacity of 8820, written 8000 and read 3000, 5000 frames are held: this pass has
        // room for 820, and the next starts at 0 with room for 3000.
        const size_t room = std::min(capacity_ - held, capacity_ - at);  // up to the ring's end
        const size_t got = file_.read(ring_.data() + at * channels_, room);
        if (got > 0) {
            written += got;
            // Published after the samples are in place, so a taker that sees the new count also
            // sees them.
            written_.store(written, std::memory_order_release);
            rewound = false;
            continue;
        }
        if (loop_ && !rewound) {
            file_.rewind();
            rewound = true;
            continue;
        }
        decodedAll_.store(true, std::memory_order_release);
    }
}

size_t AudioStream::take(int16_t* out, size_t frames) {
    const uint64_t read = read_.load(std::memory_order_relaxed);
    // Loaded before written_: if it is true, the count read next is final, and a short take is the
    // clip's end, not a starve.
    const bool ended = decodedAll_.load(std::memory_order_acquire);
    const uint64_t written = written_.load(std::memory_order_acquire);
    const size_t n = std::min(frames, static_cast<size_t>(written - read));
    for (size_t done = 0; done < n;) {
        const size_t at = static_cast<size_t>((read + done) % capacity_);
        const size_t piece = std::min(n - done, capacity_ - at);
        std::copy_n(ring_.data() + at * channels_, piece * channels_, out + done * channels_);
        done += piece;
    }
    // Frees the frames for fill() to overwrite, so it must follow the copy.
    read_.store(read + n, std::memory_order_release);
    if (n < frames && !ended) starves_.fetch_add(1, std::memory_order_relaxed);
    return n;
}

bool AudioStream::finished() const {
    // Equal counters alone may just mean the ring ran dry.
    return decodedAll_.load(std::memory_order_acquire) &&
           read_.load(std::memory_order_acquire) == written_.load(std::memory_order_acquire);
}

}  // namespace sh
