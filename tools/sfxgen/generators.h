// Sound generators: deterministic noise, band-limited oscillators, envelopes, filters and the
// two percussive building blocks (struck modes and filtered noise hits) most effects are made of.
//
//   Rng          seeded noise source (same numbers on every run and platform)
//   Drift        slow random wander in [0, 1], for textures that must not sound static
//   Oscillator   sine / triangle / saw / square with polyBLEP edges and optional phase modulation
//   Harmonics    additive voice: a fixed mix of integer harmonics, none above the audible band
//   Adsr         attack-decay-sustain-release envelope over a gate
//   Svf          state-variable filter (low, band, high), stable under per-sample cutoff changes
//   strike       struck metal / glass / wood: a sum of exponentially decaying modes
//   noiseHit     a short band of noise with an exponential decay: clicks, ticks, rattles
#pragma once

#include "signal.h"

#include <cstdint>
#include <span>
#include <vector>

namespace sfx {

class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t nextBits();
    double uniform();                       // [0, 1)
    double range(double low, double high);  // [low, high)
    float white();                          // [-1, 1)

private:
    std::uint64_t state_;
};

class Drift {
public:
    Drift(std::uint64_t seed, double changesPerSecond);
    float next();

private:
    Rng rng_;
    double step_;
    double position_ = 0.0;
    float from_;
    float to_;
};

enum class Wave { Sine, Triangle, Saw, Square };

class Oscillator {
public:
    explicit Oscillator(Wave wave, double startPhase = 0.0) : wave_(wave), phase_(startPhase) {}
    // One sample at hz; phaseMod (radians) shifts the read point, which makes sines into FM voices.
    float next(double hz, double phaseMod = 0.0);

private:
    Wave wave_;
    double phase_;  // cycles, in [0, 1)
};

class Harmonics {
public:
    explicit Harmonics(std::vector<float> amplitudes) : amplitudes_(std::move(amplitudes)) {}
    float next(double hz);

private:
    std::vector<float> amplitudes_;
    double phase_ = 0.0;
};

struct Adsr {
    double attack;   // seconds to full level
    double decay;    // time constant of the fall towards sustain
    float sustain;   // level held while the gate is open
    double release;  // seconds from the gate's end to silence
    float level(double t, double gate) const;
};

float expDecay(double t, double timeConstant);
// Exponential glide from `from` to `to` over `seconds`, holding `to` afterwards.
double expSweep(double from, double to, double t, double seconds);

class Svf {
public:
    struct Outputs {
        float low;
        float band;
        float high;
    };
    Outputs process(float input, double cutoffHz, double q);
    float lowpass(float input, double cutoffHz, double q = 0.707) { return process(input, cutoffHz, q).low; }
    float bandpass(float input, double cutoffHz, double q) { return process(input, cutoffHz, q).band; }
    float highpass(float input, double cutoffHz, double q = 0.707) { return process(input, cutoffHz, q).high; }

private:
    double state1_ = 0.0;
    double state2_ = 0.0;
};

struct Mode {
    double ratio;  // frequency relative to the strike's base
    float amplitude;
    double decay;  // time constant, seconds
};

// Adds a strike at `at` seconds; modes above the audible band of the sample rate are left out.
void strike(Signal& out, double at, double baseHz, std::span<const Mode> modes, float gain);

struct NoiseHit {
    double centreHz;
    double q;
    double decay;  // time constant, seconds
    float gain;
};

void noiseHit(Signal& out, double at, const NoiseHit& hit, Rng& rng);

}  // namespace sfx
