/*
 * Builds sound one sample at a time from random numbers, oscillators, envelopes and a filter, and
 * mixes struck and noisy hits into an existing signal. The random source, drift, oscillators and
 * filter carry state from call to call, so each needs one call per sample, in order. The envelope
 * and sweep functions depend only on the time passed in. All randomness comes from explicit seeds
 * or a caller's generator, which makes a render repeatable.
 */
#include "generators.h"

#include <algorithm>
#include <cmath>

namespace sfx {

namespace {

// Kept below half the sample rate: partials from here up are skipped, and the filter's tangent
// would grow without bound at half the rate.
constexpr double kNyquistGuard = 0.45 * kSampleRate;

// Smooths the jump of a saw or square edge over one sample on each side of it.
double polyBlep(double t, double dt) {
    // Just after the edge the correction runs from -1 at t = 0 to 0 at t = dt. With dt = 0 neither
    // branch is taken, so nothing divides by zero.
    if (t < dt) {
        const double x = t / dt;
        return x + x - x * x - 1.0;
    }
    if (t > 1.0 - dt) {
        const double x = (t - 1.0) / dt;
        return x * x + x + x + 1.0;
    }
    return 0.0;
}

// Floor also brings negative phases into range: -0.25 becomes 0.75.
double wrapCycle(double phase) { return phase - std::floor(phase); }

}  // namespace

std::uint64_t Rng::nextBits() {
    // SplitMix64: tiny, fast and identical everywhere, unlike the standard distributions.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The top 53 bits fill a double's mantissa exactly, giving 0 up to but not including 1.
double Rng::uniform() { return static_cast<double>(nextBits() >> 11) * (1.0 / 9007199254740992.0); }

double Rng::range(double low, double high) { return low + (high - low) * uniform(); }

float Rng::white() { return static_cast<float>(2.0 * uniform() - 1.0); }

Drift::Drift(std::uint64_t seed, double changesPerSecond) : rng_(seed), step_(changesPerSecond / kSampleRate) {
    from_ = static_cast<float>(rng_.uniform());
    to_ = static_cast<float>(rng_.uniform());
}

float Drift::next() {
    position_ += step_;
    // Subtracting 1 instead of resetting keeps the overshoot, so the average rate stays exact.
    if (position_ >= 1.0) {
        position_ -= 1.0;
        from_ = to_;
        to_ = static_cast<float>(rng_.uniform());
    }
    // The cosine blend is flat at both ends, so the curve has no corner where one target gives way
    // to the next.
    const auto blend = static_cast<float>(0.5 - 0.5 * std::cos(kPi * position_));
    return from_ + (to_ - from_) * blend;
}

float Oscillator::next(double hz, double phaseMod) {
    const double dt = std::clamp(hz / kSampleRate, 0.0, 0.5);
    // The modulation is in radians and shifts only this reading; the stored phase advances by
    // pitch alone.
    const double t = wrapCycle(phase_ + phaseMod / (2.0 * kPi));
    double value = 0.0;
    switch (wave_) {
        case Wave::Sine: value = std::sin(2.0 * kPi * t); break;
        case Wave::Triangle: value = 1.0 - 4.0 * std::fabs(t - 0.5); break;
        case Wave::Saw: value = 2.0 * t - 1.0 - polyBlep(t, dt); break;
        // The square jumps up at 0 and down at 0.5, so the second correction is taken half a cycle
        // on and subtracted.
        case Wave::Square: value = (t < 0.5 ? 1.0 : -1.0) + polyBlep(t, dt) - polyBlep(wrapCycle(t + 0.5), dt); break;
    }
    phase_ = wrapCycle(phase_ + dt);
    return static_cast<float>(value);
}

float Harmonics::next(double hz) {
    double sum = 0.0;
    for (std::size_t i = 0; i < amplitudes_.size(); ++i) {
        const double n = static_cast<double>(i + 1);
        // Higher partials would fold back as false tones. At a tenth of the sample rate, partials
        // 1 to 4 sound and the fifth stops the loop.
        if (n * hz >= kNyquistGuard) break;
        sum += amplitudes_[i] * std::sin(2.0 * kPi * wrapCycle(n * phase_));
    }
    phase_ = wrapCycle(phase_ + hz / kSampleRate);
    return static_cast<float>(sum);
}

float Adsr::level(double t, double gate) const {
    auto held = [this](double at) {
        if (at < attack) return static_cast<float>(at / attack);
        return sustain + (1.0f - sustain) * expDecay(at - attack, decay);
    };
    if (t < 0.0) return 0.0f;
    if (t < gate) return held(t);
    const double r = (t - gate) / release;
    // The release starts from the level reached at the gate, even in mid-attack, so a short note
    // does not jump. Halfway through, a quarter of that level is left.
    if (r >= 1.0) return 0.0f;
    // Quadratic release: reaches zero with zero slope, so a note never ends in a click.
    return held(gate) * static_cast<float>((1.0 - r) * (1.0 - r));
}

float expDecay(double t, double timeConstant) {
    return t <= 0.0 ? 1.0f : static_cast<float>(std::exp(-t / timeConstant));
}

// Moves by equal ratios, as pitch is heard: 800 to 200 Hz passes 400 at half time. Both pitches
// must be above zero.
double expSweep(double from, double to, double t, double seconds) {
    const double x = std::clamp(t / seconds, 0.0, 1.0);
    return from * std::pow(to / from, x);
}

Svf::Outputs Svf::process(float input, double cutoffHz, double q) {
    // Zero-delay-feedback form: keeps its tuning right up to the top of the band.
    const double g = std::tan(kPi * std::clamp(cutoffHz, 10.0, kNyquistGuard) / kSampleRate);
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = input - state2_;
    const double v1 = a1 * state1_ + a2 * v3;
    const double v2 = state2_ + a2 * state1_ + a3 * v3;
    // The states advance only after both outputs are solved from their old values.
    state1_ = 2.0 * v1 - state1_;
    state2_ = 2.0 * v2 - state2_;
    return {static_cast<float>(v2), static_cast<float>(v1), static_cast<float>(input - k * v1 - v2)};
}

void strike(Signal& out, double at, double baseHz, std::span<const Mode> modes, float gain) {
    const std::size_t start = framesFor(at);
    for (const Mode& mode : modes) {
        const double hz = baseHz * mode.ratio;
        if (hz >= kNyquistGuard) continue;
        // Stop each mode once it has fallen 80 dB: nothing audible is cut.
        const std::size_t length = framesFor(mode.decay * 9.2);
        // A hit running past the end of the signal is cut there; the signal never grows.
        for (std::size_t i = 0; i < length && start + i < out.size(); ++i) {
            const double t = secondsAt(i);
            // A sub-millisecond onset: the hit stays crisp without a broadband click.
            const double onset = std::min(1.0, t / 0.0007);
            out[start + i] += gain * mode.amplitude * expDecay(t, mode.decay) * static_cast<float>(onset) *
                              static_cast<float>(std::sin(2.0 * kPi * hz * t));
        }
    }
}

void noiseHit(Signal& out, double at, const NoiseHit& hit, Rng& rng) {
    const std::size_t start = framesFor(at);
    const std::size_t length = framesFor(hit.decay * 9.2);
    Svf filter;
    for (std::size_t i = 0; i < length && start + i < out.size(); ++i) {
        // Noise is drawn only for samples written, so a hit's length and place affect what later
        // users of the same generator get.
        const float band = filter.bandpass(rng.white(), hit.centreHz, hit.q);
        out[start + i] += hit.gain * expDecay(secondsAt(i), hit.decay) * band;
    }
}

}  // namespace sfx
