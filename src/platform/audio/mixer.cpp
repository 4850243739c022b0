#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/audio/audio_stream.h"
#include "platform/core/assets.h"

namespace sh {

namespace {

constexpr uint64_t kOne = uint64_t{1} << 32;  // one clip frame in 32.32 fixed point
// Longer clips play their first 2^31 frames (27 hours at 22050 Hz): positions then never overflow.
constexpr uint32_t kMaxFrames = uint32_t{1} << 31;

float validGain(float g) { return std::isfinite(g) ? std::max(g, 0.0f) : 0.0f; }

// Above the knee the sum bends smoothly towards full scale instead of being cut flat: one
// clip (the game's peak at -3 dBFS) passes untouched, a few at their peaks at once round off
// rather than crackle. The bend's slope at the knee is 1, so nothing steps there.
constexpr float kKnee = 24576, kRoom = 32767 - kKnee;
float bend(float x) {
    const float a = std::fabs(x);
    if (a <= kKnee) return x;
    return std::copysign(kKnee + kRoom * std::tanh((a - kKnee) / kRoom), x);
}

// Moves `value` towards `target` by at most `step`, landing on it exactly.
float glide(float value, float target, float step) {
    const float d = target - value;
    if (d > step) return value + step;
    if (d < -step) return value - step;
    return target;
}

}  // namespace

Mixer::Mixer(int outputRate, int outputChannels)
    : rate_(outputRate),
      channels_(outputChannels),
      rampStep_(1.0f / std::max(1.0f, static_cast<float>(outputRate) * kRampMs / 1000.0f)) {
    if (outputRate <= 0) throw std::invalid_argument("the mixer's output rate must be positive");
    if (outputChannels != 1 && outputChannels != 2) throw std::invalid_argument("the mixer mixes to 1 or 2 channels");
}

Mixer::Voice Mixer::play(const AudioClip& clip, float gain, bool loop) {
    if (clip.channels < 1 || clip.sampleRate <= 0) return 0;
    const size_t total = clip.samples.size() / static_cast<size_t>(clip.channels);
    const auto frames = static_cast<uint32_t>(std::min<size_t>(total, kMaxFrames));
    if (frames == 0) return 0;
    const uint64_t step = (static_cast<uint64_t>(clip.sampleRate) << 32) / static_cast<uint64_t>(rate_);
    Control c;
    c.samples = clip.samples.data();
    c.frames = frames;
    c.channels = clip.channels;
    c.step = std::max<uint64_t>(step, 1);
    c.gain = validGain(gain);
    c.loop = loop;
    return claim(c);
}

Mixer::Voice Mixer::playStream(AudioStream& stream, float gain) {
    if (stream.channels() < 1 || stream.channels() > 2 || stream.sampleRate() <= 0) return 0;
    const uint64_t step = (static_cast<uint64_t>(stream.sampleRate()) << 32) / static_cast<uint64_t>(rate_);
    Control c;
    c.stream = &stream;
    c.channels = stream.channels();
    c.step = std::max<uint64_t>(step, 1);
    c.gain = validGain(gain);
    return claim(c);
}

Mixer::Voice Mixer::claim(const Control& proto) {
    std::lock_guard<std::mutex> hold(lock_);
    int slot = 0;
    while (slot < kVoices && controls_[slot].voice != 0) ++slot;
    if (slot == kVoices) return 0;
    Voice v = 0;
    while (v == 0) v = ++nextSerial_ * kVoices + static_cast<Voice>(slot);  // wraps; 0 stays "none"
    controls_[slot] = proto;
    controls_[slot].voice = v;
    return v;
}

bool Mixer::isLive(Voice v) const {
    std::lock_guard<std::mutex> hold(lock_);
    return v != 0 && controls_[slotOf(v)].voice == v;
}

Mixer::Control* Mixer::find(Voice v) {
    if (v == 0) return nullptr;
    Control& c = controls_[slotOf(v)];
    return c.voice == v ? &c : nullptr;
}

void Mixer::stop(Voice v) {
    std::lock_guard<std::mutex> hold(lock_);
    Control* c = find(v);
    if (!c) return;
    // A playback the device never started has nothing to fade: its slot is free at once.
    if (!c->seen)
        *c = Control{};
    else
        c->stopped = true;
}

void Mixer::setGain(Voice v, float gain) {
    std::lock_guard<std::mutex> hold(lock_);
    if (Control* c = find(v)) c->gain = validGain(gain);
}

void Mixer::pause(Voice v) {
    std::lock_guard<std::mutex> hold(lock_);
    if (Control* c = find(v)) c->paused = true;
}

void Mixer::resume(Voice v) {
    std::lock_guard<std::mutex> hold(lock_);
    if (Control* c = find(v)) c->paused = false;
}

void Mixer::setMasterGain(float gain) {
    std::lock_guard<std::mutex> hold(lock_);
    masterTarget_ = validGain(gain);
}

int Mixer::voicesInUse() const {
    std::lock_guard<std::mutex> hold(lock_);
    return static_cast<int>(
        std::count_if(controls_.begin(), controls_.end(), [](const Control& c) { return c.voice; }));
}

// Gives back the slots of playbacks that are over, picks up new ones and the latest gains.
void Mixer::exchange() {
    std::lock_guard<std::mutex> hold(lock_);
    for (int i = 0; i < kVoices; ++i) {
        Control& c = controls_[i];
        Playing& p = playing_[i];
        if (p.over && c.voice == p.voice) c = Control{};
        if (c.voice != p.voice) {
            p = Playing{};
            if (c.voice) {
                p.voice = c.voice;
                p.samples = c.samples;
                p.stream = c.stream;
                p.frames = c.frames;
                p.channels = c.channels;
                p.step = c.step;
                p.loop = c.loop;
                p.gain = c.paused ? 0.0f : c.gain;
                c.seen = true;
            }
        }
        if (!p.voice) continue;
        p.target = c.stopped || c.paused ? 0.0f : c.gain;
        p.stopping = c.stopped;
        p.holding = c.paused;
    }
    masterGoal_ = masterTarget_;
}

bool Mixer::stage(Playing& p) {
    auto i = static_cast<uint32_t>(p.pos >> 32);
    if (i + 1 < p.frames) return true;
    if (!p.drained) {
        // Drops the staged frames before frame i (frame i, the interpolation's left side, stays)
        // and takes from the stream what fits after them.
        const int ch = p.channels;
        const uint32_t from = std::min(i, p.frames), keep = p.frames - from;
        std::copy_n(p.staged.data() + static_cast<size_t>(from) * ch, static_cast<size_t>(keep) * ch, p.staged.data());
        p.pos -= static_cast<uint64_t>(from) << 32;
        i -= from;
        p.frames = keep + static_cast<uint32_t>(
                              p.stream->take(p.staged.data() + static_cast<size_t>(keep) * ch, kStaged - keep));
        if (i + 1 < p.frames) return true;
        p.drained = p.stream->finished();
    }
    return p.drained && i < p.frames;  // the very last frame sounds on its own
}

void Mixer::mixVoice(Playing& p, float* acc, int frames) {
    const int ch = p.channels;
    for (int f = 0; f < frames; ++f) {
        p.gain = glide(p.gain, p.target, rampStep_);
        if (p.gain == 0.0f && p.target == 0.0f && (p.stopping || p.holding)) {
            p.over = p.stopping;
            return;  // faded out: a held voice keeps its position
        }
        if (p.stream && !stage(p)) {
            // A finished stream is over; one that ran dry waits, silent, for the next fill (a
            // stopping one has nothing left to fade).
            if (p.drained || p.stopping) p.over = true;
            return;
        }
        const int16_t* s = p.stream ? p.staged.data() : p.samples;
        const auto i = static_cast<uint32_t>(p.pos >> 32);
        const uint32_t next = i + 1 < p.frames ? i + 1 : (p.loop ? 0 : i);
        const float frac = static_cast<float>(p.pos & (kOne - 1)) * (1.0f / static_cast<float>(kOne));
        const size_t a = static_cast<size_t>(i) * ch, b = static_cast<size_t>(next) * ch;
        const float l = s[a] + (s[b] - s[a]) * frac;
        const float r = ch == 1 ? l : s[a + 1] + (s[b + 1] - s[a + 1]) * frac;
        if (channels_ == 1) {
            acc[f] += (ch == 1 ? l : (l + r) * 0.5f) * p.gain;
        } else {
            acc[2 * f] += l * p.gain;
            acc[2 * f + 1] += r * p.gain;
        }
        p.pos += p.step;
        if (p.stream) continue;  // the stream's end is found when the next frames are staged
        const uint64_t end = static_cast<uint64_t>(p.frames) << 32;
        if (p.pos >= end) {
            if (!p.loop) {
                p.over = true;
                return;
            }
            p.pos %= end;
        }
    }
}

void Mixer::finishChunk(const float* acc, int16_t* out, int frames) {
    for (int f = 0; f < frames; ++f) {
        master_ = glide(master_, masterGoal_, rampStep_);
        for (int c = 0; c < channels_; ++c) {
            const float x = std::clamp(bend(acc[f * channels_ + c] * master_), -32768.0f, 32767.0f);
            out[f * channels_ + c] = static_cast<int16_t>(std::lrint(x));
        }
    }
}

void Mixer::mix(int16_t* out, int frames) {
    exchange();
    while (frames > 0) {
        const int n = std::min(frames, kChunk);
        std::fill_n(acc_.begin(), n * channels_, 0.0f);
        for (Playing& p : playing_)
            if (p.voice && !p.over) mixVoice(p, acc_.data(), n);
        finishChunk(acc_.data(), out, n);
        out += n * channels_;
        frames -= n;
    }
}

}  // namespace sh
