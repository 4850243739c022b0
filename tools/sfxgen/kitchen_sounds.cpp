/*
 * Renders the kitchen clips, each in a new fixed-length buffer that is returned by value. Drops,
 * buzzes, bubbles, strikes and noise hits are added at their start times, while continuous parts
 * are computed sample by sample through filters. Oscillators, filters and drifts carry state from
 * one sample to the next, so they are created outside the sample loops and advanced once per
 * sample. The fryer differs in that it is rendered longer than its clip and then folded into a
 * loop.
 */
#include "kitchen_sounds.h"

#include "generators.h"
#include "sequencer.h"
#include "voices.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sfx {

namespace {

// A thin tin sheet: a few close, quickly damped modes.
constexpr std::array<Mode, 4> kTinModes{{
    {1.0, 1.0f, 0.04},
    {1.7, 0.6f, 0.03},
    {2.45, 0.5f, 0.025},
    {3.3, 0.3f, 0.02},
}};

// The bin lid: a stiff plate, low and clangy, the modes far from harmonic.
constexpr std::array<Mode, 7> kLidModes{{
    {1.0, 1.0f, 0.09},
    {1.59, 0.7f, 0.07},
    {2.14, 0.55f, 0.06},
    {2.65, 0.45f, 0.05},
    {3.56, 0.3f, 0.035},
    {4.1, 0.2f, 0.03},
    {5.4, 0.12f, 0.02},
}};

// Linear fade from 0 to 1, then held at 1. Starting at zero avoids the click of a sudden onset;
// seconds must not be zero.
float rampIn(double t, double seconds) { return std::min(1.0f, static_cast<float>(t / seconds)); }

// A falling sine: the body of a thud or a pop.
void addDrop(Signal& out, double at, double fromHz, double toHz, double decay, float gain) {
    const std::size_t start = framesFor(at);
    // After eight time constants the level is e^-8, about 0.0003, so little is lost by stopping
    // there.
    const std::size_t length = framesFor(decay * 8.0);
    Oscillator body(Wave::Sine);
    // A drop can ask for more than the clip holds: the one in pickSound wants 0.24 s in a 0.12 s
    // buffer, and the second limit stops it there.
    for (std::size_t i = 0; i < length && start + i < out.size(); ++i) {
        const double t = secondsAt(i);
        // The fall takes two time constants, so the end pitch is reached while the level is still
        // at about 14%.
        const double hz = expSweep(fromHz, toHz, t, 2.0 * decay);
        out[start + i] += gain * rampIn(t, 0.002) * expDecay(t, decay) * body.next(hz);
    }
}

// Two saws a little over a semitone apart: a sour, beating "no".
void addBuzz(Signal& out, double at, double hold, double hz) {
    const Adsr envelope{0.005, 0.1, 0.8f, 0.03};
    const std::size_t start = framesFor(at);
    const std::size_t length = framesFor(hold + envelope.release);
    Oscillator low(Wave::Saw);
    Oscillator high(Wave::Saw, 0.5);
    Svf filter;
    for (std::size_t i = 0; i < length && start + i < out.size(); ++i) {
        const double t = secondsAt(i);
        // At 110 Hz the second saw runs at 117.7 Hz, so the fundamentals beat 7.7 times a second.
        const float raw = 0.5f * (low.next(hz) + high.next(hz * 1.07));
        out[start + i] += envelope.level(t, hold) * filter.lowpass(raw, 900.0, 1.0);
    }
}

// A rising air bubble: its pitch climbs as it nears the surface.
void addBubble(Signal& out, double at, double hz, double decay, float gain) {
    const std::size_t start = framesFor(at);
    const std::size_t length = framesFor(decay * 7.0);
    Oscillator body(Wave::Sine);
    for (std::size_t i = 0; i < length && start + i < out.size(); ++i) {
        const double t = secondsAt(i);
        // The pitch climbs by half over three time constants, when the level is down to about 5%,
        // then holds.
        const double pitch = hz * (1.0 + 0.5 * std::min(t / (3.0 * decay), 1.0));
        out[start + i] += gain * rampIn(t, 0.001) * expDecay(t, decay) * body.next(pitch);
    }
}

}  // namespace

Signal pickSound() {
    Signal out = silence(0.12);
    addDrop(out, 0.0, 700.0, 260.0, 0.03, 1.0f);
    Rng rng(0x91C);
    noiseHit(out, 0.0, {2500.0, 1.0, 0.004, 0.25f}, rng);
    return out;
}

Signal frySound() {
    // Rendered a little long; the extra is folded back over the start so the sizzle loops.
    constexpr double loopSeconds = 1.2;
    constexpr double overlapSeconds = 0.15;
    Signal raw = silence(loopSeconds + overlapSeconds);
    Rng rng(0xF3F);
    // A seed of its own keeps the swell independent of how many draws the noise and pops make.
    Drift swell(0x5E11, 7.0);
    Svf hiss;
    Svf body;
    for (float& sample : raw) {
        const float noise = rng.white();
        // The drift stays in [0, 1], so the level moves between 0.55 and 1 and the sizzle does not
        // drop out.
        const float level = 0.55f + 0.45f * swell.next();
        sample = level * (0.35f * hiss.highpass(noise, 4000.0) + 0.25f * body.bandpass(noise, 2200.0, 0.9));
    }
    // Pops are spread over the overlap too, so the tail that is folded back crackles like the
    // rest.
    for (int pop = 0; pop < 60; ++pop) {
        const double at = rng.range(0.0, loopSeconds + overlapSeconds);
        const NoiseHit crackle{rng.range(2500.0, 7500.0), 2.5, rng.range(0.0015, 0.006),
                               static_cast<float>(rng.range(0.4, 1.6))};
        noiseHit(raw, at, crackle, rng);
    }
    return crossfadeLoop(raw, framesFor(loopSeconds));
}

Signal readySound() {
    Signal out = silence(0.4);
    mixAt(out, glockVoice(pitchOf("C6"), 0.0, 0.8f), 0.0);
    mixAt(out, glockVoice(pitchOf("G6"), 0.0, 1.0f), 0.11);
    mixAt(out, keysVoice(pitchOf("C5"), 0.08, 0.5f), 0.0, 0.3f);
    mixAt(out, keysVoice(pitchOf("G5"), 0.15, 0.5f), 0.11, 0.3f);
    return out;
}

Signal burnSound() {
    Signal out = silence(0.8);
    Rng rng(0xB52);
    Svf hissFilter;
    Svf buzzFilter;
    Oscillator buzz(Wave::Saw);
    Oscillator wobble(Wave::Sine);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsAt(i);
        const float hissLevel = rampIn(t, 0.03) * (0.4f + 0.6f * expDecay(t, 0.25));
        const float hiss = 0.5f * hissLevel * hissFilter.bandpass(rng.white(), 1500.0, 0.6);
        const double hz = expSweep(240.0, 65.0, t, 0.75) * (1.0 + 0.02 * wobble.next(9.0));
        // Falls linearly from 1 to 0.4 across the clip once faded in; the 0.8 divisor is the
        // buffer length.
        const float buzzLevel = rampIn(t, 0.02) * static_cast<float>(1.0 - 0.6 * t / 0.8);
        out[i] = hiss + 0.6f * buzzLevel * buzzFilter.lowpass(buzz.next(hz), 1600.0, 0.9);
    }
    return out;
}

Signal trashSound() {
    Signal out = silence(0.5);
    Rng rng(0x7A5);
    addDrop(out, 0.0, 120.0, 45.0, 0.07, 1.0f);
    noiseHit(out, 0.0, {250.0, 0.7, 0.03, 0.8f}, rng);
    // The rattle: bits settling in the bin, ever quieter and further apart.
    double at = 0.03;
    // Ends after 16 bits or at 0.42 s, whichever comes first, leaving at least 0.08 s for the last
    // bit to decay.
    for (int bit = 0; bit < 16 && at < 0.42; ++bit) {
        const float level = expDecay(at, 0.14);
        noiseHit(out, at, {rng.range(1800.0, 5000.0), 5.0, rng.range(0.004, 0.009), 0.9f * level}, rng);
        if (bit % 3 == 0) strike(out, at, rng.range(600.0, 950.0), kTinModes, 0.15f * level);
        // The gap widens with time: 13 to 42 ms after the first bit, about 22 to 72 ms near 0.4 s.
        at += rng.range(0.012, 0.04) * (1.0 + at * 2.0);
    }
    return out;
}

Signal deleteSound() {
    Signal out = silence(0.3);
    Oscillator blip(Wave::Square);
    Svf tone;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsAt(i);
        const double hz = expSweep(1100.0, 260.0, t, 0.22);
        out[i] = rampIn(t, 0.002) * expDecay(t, 0.09) * tone.lowpass(0.6f * blip.next(hz), 2800.0);
    }
    return out;
}

Signal servedSound() {
    Signal out = silence(0.7);
    const std::array<const char*, 4> notes{"C5", "E5", "G5", "C6"};
    for (std::size_t k = 0; k < notes.size(); ++k) {
        const double at = 0.075 * static_cast<double>(k);
        // The last note starts at 0.225 s and is held for 0.3 s, leaving 0.175 s for its tail.
        const bool last = k + 1 == notes.size();
        mixAt(out, keysVoice(pitchOf(notes[k]), last ? 0.3 : 0.12, 0.8f), at, 0.6f);
        mixAt(out, glockVoice(2.0 * pitchOf(notes[k]), 0.0, 0.5f), at, 0.25f);
    }
    return out;
}

// The first buzz ends at 0.2 s including its 0.03 s release, which leaves a 50 ms gap before the
// second, a whole tone lower.
Signal wrongSound() {
    Signal out = silence(0.5);
    addBuzz(out, 0.0, 0.17, 110.0);
    addBuzz(out, 0.25, 0.2, 98.0);
    return out;
}

Signal pourSound() {
    constexpr double seconds = 1.5;
    Signal out = silence(seconds);
    Rng rng(0x9042);
    Drift flow(0xF10, 5.0);
    Svf stream;
    Svf rumble;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsAt(i);
        const double filled = t / seconds;
        const float noise = rng.white();
        // The centre lies between 700 and 1000 Hz at the start and nears 1200 to 1500 Hz at the
        // end, the drift supplying the 300 Hz spread.
        const double centre = 700.0 + 500.0 * filled + 300.0 * flow.next();
        const float water = 0.25f * stream.bandpass(noise, centre, 2.0) + 0.15f * rumble.lowpass(noise, 350.0);
        out[i] = rampIn(t, 0.08) * water;
    }
    // The bubbles rise in pitch as the glass fills and the air column above it shortens.
    for (double at = 0.02; at < seconds - 0.1; at += rng.range(0.008, 0.035)) {
        // Near the last possible start, 1.4 s, the factor is 1.56, so the range has moved from
        // 280-850 Hz to about 437-1326 Hz.
        const double hz = rng.range(280.0, 850.0) * (1.0 + 0.6 * at / seconds);
        addBubble(out, at, hz, rng.range(0.008, 0.025), static_cast<float>(rng.range(0.15, 0.6)));
    }
    return out;
}

Signal doorSound() {
    Signal out = silence(0.4);
    Rng rng(0xD00);
    addDrop(out, 0.0, 130.0, 90.0, 0.04, 0.8f);
    // The lid lands, bounces once and settles.
    const std::array<double, 3> hits{0.0, 0.11, 0.17};
    // Paired with hits by index, so both arrays need the same length.
    const std::array<float, 3> levels{1.0f, 0.45f, 0.2f};
    for (std::size_t k = 0; k < hits.size(); ++k) {
        strike(out, hits[k], 390.0 * (1.0 + 0.02 * static_cast<double>(k)), kLidModes, 0.5f * levels[k]);
        noiseHit(out, hits[k], {1800.0, 0.8, 0.008, levels[k]}, rng);
    }
    return out;
}

Signal puffSound() {
    // Band-passed noise that opens and closes like a breath, its centre falling: soft,
    // with no click or tone to it, so a wasted move is heard but never scolded.
    Signal out = silence(0.35);
    Rng rng(0x9FF);
    Svf band;
    Svf smooth;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsAt(i);
        // Reaches zero at 0.33 s and stays there for the last 20 ms. Squaring it below also
        // flattens the slope at both ends, so the breath starts and stops softly.
        const double shape = std::sin(kPi * std::min(t / 0.33, 1.0));
        const double centre = expSweep(1800.0, 500.0, t, 0.3);
        const float breath = band.bandpass(rng.white(), centre, 0.9);
        out[i] = static_cast<float>(shape * shape) * smooth.lowpass(breath, 3000.0);
    }
    return out;
}

Signal bounceSound() {
    // A spring: a sine that rises and wobbles as it dies away.
    Signal out = silence(0.3);
    Oscillator spring(Wave::Sine);
    Oscillator wobble(Wave::Sine);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsAt(i);
        // The glide ends at 0.12 s; the 18 Hz wobble of 6%, about a semitone either way, carries
        // on to the end.
        const double hz = expSweep(220.0, 520.0, t, 0.12) * (1.0 + 0.06 * wobble.next(18.0));
        out[i] = rampIn(t, 0.003) * expDecay(t, 0.09) * spring.next(hz);
    }
    return out;
}

}  // namespace sfx
