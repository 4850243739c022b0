/*
 * Synthesises single notes, frame by frame, into freshly allocated buffers. The pitched voices
 * size the buffer as key time plus a tail, then shape oscillators or struck modes over it; the
 * drums use a fixed length and ignore the key time, keeping the parameter to fit the Voice pointer
 * type. Oscillators and filters carry state from frame to frame, so each is advanced exactly once
 * per frame. They are local to the call, so notes share no state and may be rendered in any order.
 */
#include "voices.h"

#include "generators.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sfx {

namespace {

// The partials of a small glockenspiel bar: bright, slightly inharmonic, the highest die first.
constexpr std::array<Mode, 4> kGlockModes{{
    {1.0, 1.0f, 0.30},
    {2.76, 0.30f, 0.10},
    {5.40, 0.12f, 0.05},
    {8.93, 0.05f, 0.025},
}};

Signal noteBuffer(double seconds, double tail) { return silence(seconds + tail); }

}  // namespace

Signal bassVoice(double hz, double seconds, float velocity) {
    const Adsr envelope{0.004, 0.25, 0.55f, 0.08};
    // The tail equals the envelope's release, so the two cannot drift apart when the envelope is
    // retuned.
    Signal out = noteBuffer(seconds, envelope.release);
    Oscillator carrier(Wave::Sine);
    Oscillator modulator(Wave::Sine);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsAt(i);
        // A bright pluck mellowing into a round tone that still carries on small speakers.
        const double index = 0.35 + 1.1 * expDecay(t, 0.10);
        // The modulator runs at the carrier's own frequency and shifts its phase. The index starts
        // near 1.45 and settles towards 0.35, so the overtones fade faster than the note itself.
        const float tone = carrier.next(hz, index * modulator.next(hz));
        out[i] = velocity * envelope.level(t, seconds) * tone;
    }
    return out;
}

Signal keysVoice(double hz, double seconds, float velocity) {
    const Adsr envelope{0.003, 0.7, 0.3f, 0.22};
    Signal out = noteBuffer(seconds, envelope.release);
    // Two operator pairs a few cents apart give the gentle chorus of a tine piano. Each
    // modulator runs in phase with its own carrier, which keeps the 1:1 pair free of DC.
    Oscillator carrier(Wave::Sine);
    Oscillator modulator(Wave::Sine);
    // The second pair starts a quarter cycle away from the first. Carrier and modulator must be
    // given the same offset to stay in phase with each other.
    Oscillator detuned(Wave::Sine, 0.25);
    Oscillator detunedModulator(Wave::Sine, 0.25);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsAt(i);
        // Velocity sets brightness as well as loudness: at 0.6 the index is scaled by 0.84, at 1.0
        // by 1.
        const double index = (0.3 + 1.5 * expDecay(t, 0.25)) * (0.6 + 0.4 * velocity);
        const double mod = index * modulator.next(hz);
        const double detunedMod = index * detunedModulator.next(hz * 1.003);
        // The 1.003 ratio is about 5 cents; at 440 Hz the pairs beat roughly 1.3 times a second.
        // The carrier and its modulator need the same ratio.
        const float tone = 0.5f * (carrier.next(hz, mod) + detuned.next(hz * 1.003, detunedMod));
        out[i] = velocity * envelope.level(t, seconds) * tone;
    }
    return out;
}

Signal leadVoice(double hz, double seconds, float velocity) {
    const Adsr envelope{0.02, 0.15, 0.75f, 0.09};
    Signal out = noteBuffer(seconds, envelope.release);
    // The first, third, fifth and later odd entries dominate, giving the hollow tone of a reed.
    Harmonics reed({1.0f, 0.08f, 0.45f, 0.05f, 0.22f, 0.03f, 0.10f, 0.02f, 0.05f});
    Oscillator vibrato(Wave::Sine);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsAt(i);
        // Vibrato fades in after the attack, the way a player leans into a held note.
        const double depth = 0.005 * std::min(1.0, std::max(0.0, (t - 0.12) / 0.2));
        // Depth is zero up to 0.12 s and reaches its full 0.5 percent at 0.32 s, so very short
        // notes stay straight.
        const double pitch = hz * (1.0 + depth * vibrato.next(5.5));
        out[i] = 0.6f * velocity * envelope.level(t, seconds) * reed.next(pitch);
    }
    return out;
}

Signal brightLeadVoice(double hz, double seconds, float velocity) {
    const Adsr envelope{0.004, 0.12, 0.6f, 0.06};
    Signal out = noteBuffer(seconds, envelope.release);
    Oscillator square(Wave::Square);
    Oscillator sub(Wave::Sine);
    Svf filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsAt(i);
        // The resting cutoff follows the pitch, which keeps the tone colour similar across the
        // range. For 880 Hz it falls from 4700 towards 2200 Hz.
        const double cutoff = hz * 2.5 + 2500.0 * expDecay(t, 0.08);
        // The sine bypasses the filter, so the fundamental stays firm while the square darkens.
        const float tone = filter.lowpass(0.5f * square.next(hz), cutoff) + 0.3f * sub.next(hz);
        out[i] = velocity * envelope.level(t, seconds) * tone;
    }
    return out;
}

Signal vibesVoice(double hz, double seconds, float velocity) {
    // The bar rings on past the key; the damper closes it over the release.
    const double release = 0.35;
    Signal out = noteBuffer(seconds, release);
    const std::array<Mode, 3> modes{{{1.0, 1.0f, 1.1}, {4.0, 0.22f, 0.18}, {10.0, 0.05f, 0.04}}};
    // Struck at full level because velocity is applied in the loop below; passing it here too
    // would count it twice.
    strike(out, 0.0, hz, modes, 1.0f);
    Oscillator tremolo(Wave::Sine);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsAt(i);
        // Falls in a straight line after the key is released and is squared below: halfway through
        // the release it is 0.5, giving a gain of 0.25.
        const double damper = t < seconds ? 1.0 : std::max(0.0, 1.0 - (t - seconds) / release);
        // Swings between 0.8 and 1.0, so the tremolo only ever lowers the level.
        const double wobble = 1.0 - 0.2 * (0.5 + 0.5 * tremolo.next(4.5));
        out[i] *= static_cast<float>(velocity * damper * damper * wobble);
    }
    return out;
}

Signal brassVoice(double hz, double seconds, float velocity) {
    const Adsr envelope{0.03, 0.2, 0.8f, 0.12};
    Signal out = noteBuffer(seconds, envelope.release);
    Oscillator sawA(Wave::Saw);
    Oscillator sawB(Wave::Saw, 0.37);
    Svf filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsAt(i);
        // Players scoop up into the note while the bell of the horn opens.
        const double pitch = hz * (1.0 - 0.025 * expDecay(t, 0.02));
        const double bright = 1.0 - 0.4 * (1.0 - expDecay(t, 0.15));
        // Opens from 1.2 times the pitch at the start over 0.04 s, then sinks towards 4.2 times as
        // bright falls to 0.6. Softer notes scale the whole cutoff down and sound duller.
        const double cutoff = pitch * (1.2 + 5.0 * bright * std::min(1.0, t / 0.04)) * (0.6 + 0.4 * velocity);
        const float raw = 0.5f * (sawA.next(pitch) + sawB.next(pitch * 1.004));
        out[i] = velocity * envelope.level(t, seconds) * filter.lowpass(raw, cutoff, 0.8);
    }
    return out;
}

Signal glockVoice(double hz, double seconds, float velocity) {
    Signal out = noteBuffer(seconds, 1.2);
    // There is no damper here: the modes ring to the end of the buffer, however short the key
    // time.
    strike(out, 0.0, hz, kGlockModes, velocity);
    return out;
}

Signal kickVoice(double hz, double /*seconds*/, float velocity) {
    Signal out = silence(0.35);
    Oscillator body(Wave::Sine);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsAt(i);
        // Drops from 3.5 times hz towards hz, which makes the thump; a 49 Hz note starts near 171
        // Hz.
        const double pitch = hz + 2.5 * hz * expDecay(t, 0.025);
        // An exponential decay never quite reaches zero, so this straight ramp closes the sound at
        // the buffer's end. It must use the same 0.35 as the buffer length.
        const float fade = std::max(0.0f, 1.0f - static_cast<float>(t / 0.35));
        out[i] = velocity * expDecay(t, 0.12) * fade * body.next(pitch);
    }
    return out;
}

Signal snareVoice(double hz, double /*seconds*/, float velocity) {
    Signal out = silence(0.25);
    Rng rng(0x5A4E);
    Svf filter;
    Oscillator body(Wave::Triangle);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsAt(i);
        const float fade = std::max(0.0f, 1.0f - static_cast<float>(t / 0.25));
        // The noise band is fixed at 2200 Hz, so the note's pitch tunes only the short triangle
        // body.
        const float brush = filter.bandpass(rng.white(), 2200.0, 0.7) * expDecay(t, 0.07);
        const float tone = 0.5f * body.next(hz) * expDecay(t, 0.03);
        // The 4 ms ramp starts the hit from zero, which softens the onset.
        out[i] = velocity * fade * std::min(1.0f, static_cast<float>(t / 0.004)) * (brush + tone);
    }
    return out;
}

Signal hatVoice(double hz, double /*seconds*/, float velocity) {
    Signal out = silence(0.1);
    Rng rng(0x4A7);
    Svf filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsAt(i);
        const float fade = std::max(0.0f, 1.0f - static_cast<float>(t / 0.1));
        // The pitch serves as the high-pass cutoff, so higher notes give a thinner hat.
        out[i] = velocity * fade * expDecay(t, 0.02) * filter.highpass(rng.white(), hz);
    }
    return out;
}

}  // namespace sfx
