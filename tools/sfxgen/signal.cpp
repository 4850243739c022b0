/*
 * Sizes, mixes and finishes mono float buffers, turning times into frame indices by one rounding
 * rule so that lengths and positions agree. Buffers are allocated at full length first and mixing
 * adds into them without growing them, so sums may pass 1.0 until the level is set. Fading and
 * removing the mean both change the peak, so normalisePeak belongs after them.
 */
#include "signal.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sfx {

std::size_t framesFor(double seconds) {
    return seconds <= 0.0 ? 0 : static_cast<std::size_t>(std::lround(seconds * kSampleRate));
}

double secondsAt(std::size_t frame) { return static_cast<double>(frame) / kSampleRate; }

Signal silence(double seconds) { return Signal(framesFor(seconds), 0.0f); }

void mixAt(Signal& dst, const Signal& src, double startSeconds, float gain) {
    // A negative start becomes frame 0. The return below keeps the unsigned dst.size() - start
    // from wrapping round.
    const std::size_t start = framesFor(startSeconds);
    if (start >= dst.size()) return;
    const std::size_t count = std::min(src.size(), dst.size() - start);
    for (std::size_t i = 0; i < count; ++i) dst[start + i] += gain * src[i];
}

void mixWrapped(Signal& dst, const Signal& src, std::size_t startFrame, float gain) {
    if (dst.empty()) return;
    // A source longer than dst goes round more than once and stacks on itself.
    std::size_t at = startFrame % dst.size();
    for (float sample : src) {
        dst[at] += gain * sample;
        if (++at == dst.size()) at = 0;
    }
}

void fadeEdges(Signal& signal, double fadeInSeconds, double fadeOutSeconds) {
    const std::size_t fadeIn = std::min(framesFor(fadeInSeconds), signal.size());
    const std::size_t fadeOut = std::min(framesFor(fadeOutSeconds), signal.size());
    for (std::size_t i = 0; i < fadeIn; ++i) {
        // The half-frame offset keeps both ends symmetric: 4 frames give x from 0.125 to 0.875 and
        // gains from about 0.04 to 0.96. Where the two fades overlap, their gains multiply.
        const double x = (static_cast<double>(i) + 0.5) / static_cast<double>(fadeIn);
        signal[i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * x));
    }
    for (std::size_t i = 0; i < fadeOut; ++i) {
        const double x = (static_cast<double>(i) + 0.5) / static_cast<double>(fadeOut);
        signal[signal.size() - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * x));
    }
}

void removeMean(Signal& signal) {
    if (signal.empty()) return;
    double sum = 0.0;
    for (float sample : signal) sum += sample;
    const auto mean = static_cast<float>(sum / static_cast<double>(signal.size()));
    for (float& sample : signal) sample -= mean;
}

float peakOf(const Signal& signal) {
    float peak = 0.0f;
    for (float sample : signal) peak = std::max(peak, std::fabs(sample));
    return peak;
}

void normalisePeak(Signal& signal, double peakDb) {
    const float peak = peakOf(signal);
    if (peak <= 0.0f) return;
    // For a peak of 0.25 and a target of -6 dB this is about 0.501 / 0.25, a gain of 2.
    const auto gain = static_cast<float>(std::pow(10.0, peakDb / 20.0) / peak);
    for (float& sample : signal) sample *= gain;
}

Signal crossfadeLoop(const Signal& rendered, std::size_t loopFrames) {
    // The size test must come first, or the unsigned subtraction would wrap. An overlap of zero is
    // accepted and returns a plain copy.
    if (rendered.size() < loopFrames || rendered.size() - loopFrames > loopFrames)
        throw std::invalid_argument("crossfadeLoop: the overlap must fit inside the loop");
    const std::size_t overlap = rendered.size() - loopFrames;
    Signal loop(rendered.begin(), rendered.begin() + static_cast<std::ptrdiff_t>(loopFrames));
    for (std::size_t i = 0; i < overlap; ++i) {
        // The tail continues where the loop's last frame left off and fades out as the head fades in.
        const double x = (static_cast<double>(i) + 0.5) / static_cast<double>(overlap);
        const auto in = static_cast<float>(std::sin(0.5 * kPi * x));
        const auto out = static_cast<float>(std::cos(0.5 * kPi * x));
        loop[i] = loop[i] * in + rendered[loopFrames + i] * out;
    }
    return loop;
}

}  // namespace sfx
