/*
 * Renders the short interface clips, each into its own fixed-length silent buffer that is returned
 * by value. Struck modes, noise hits and pitched voices are added at offsets in seconds, while
 * continuous textures are computed sample by sample. A clip that needs noise creates its own
 * generator from a constant seed, so no noise sequence is shared between clips. Within a clip the
 * draws follow one another, so inserting or moving one changes the noise after it.
 */
#include "interface_sounds.h"

#include "generators.h"
#include "sequencer.h"
#include "voices.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sfx {

namespace {

// A small metal disc: bright and short, the modes of a free plate.
constexpr std::array<Mode, 5> kCoinModes{{
    {1.0, 1.0f, 0.09},
    {1.47, 0.6f, 0.07},
    {2.09, 0.45f, 0.05},
    {2.77, 0.3f, 0.04},
    {3.4, 0.18f, 0.03},
}};

// The till's bell: a near-harmonic handbell that rings on.
constexpr std::array<Mode, 5> kRegisterBellModes{{
    {1.0, 1.0f, 0.30},
    {2.01, 0.55f, 0.22},
    {2.98, 0.3f, 0.14},
    {4.16, 0.2f, 0.09},
    {5.43, 0.1f, 0.06},
}};

// The twin bells of a wind-up alarm clock.
constexpr std::array<Mode, 4> kAlarmBellModes{{
    {1.0, 1.0f, 0.12},
    {2.32, 0.5f, 0.06},
    {3.9, 0.25f, 0.04},
    {5.1, 0.1f, 0.03},
}};

// The drawer's latch: a dull wooden knock.
constexpr std::array<Mode, 2> kLatchModes{{{1.0, 1.0f, 0.03}, {2.3, 0.4f, 0.015}}};

constexpr std::array<Mode, 2> kClickModes{{{1.0, 1.0f, 0.008}, {2.6, 0.4f, 0.004}}};

// The strike gives the ring and the noise hit, with its 2 ms decay, the contact tick. The top mode
// lies at 3.4 times hz: for 4200 Hz that is 14280 Hz, above half the 22050 Hz sample rate, so
// strike leaves it out.
void addClink(Signal& out, double at, double hz, float gain, Rng& rng) {
    strike(out, at, hz, kCoinModes, gain);
    noiseHit(out, at, {6000.0, 2.0, 0.002, 0.5f * gain}, rng);
}

// A trombone note: the saw pair opens and closes through a "wah" and sags in pitch.
void addTromboneNote(Signal& out, double at, double hz, double hold, double vibratoDepth) {
    const Adsr envelope{0.04, 0.2, 0.85f, 0.08};
    const std::size_t start = framesFor(at);
    // The render runs past the hold by the release time, or the note would be cut off while still
    // sounding.
    const std::size_t length = framesFor(hold + envelope.release);
    Oscillator sawA(Wave::Saw);
    Oscillator sawB(Wave::Saw, 0.3);
    Oscillator vibrato(Wave::Sine);
    Svf mute;
    for (std::size_t i = 0; i < length && start + i < out.size(); ++i) {
        const double t = secondsAt(i);
        // Rises from 0 to 1 at half the hold and falls back to 0, where the clamp keeps it through
        // the release. The cutoff below therefore moves from 1.3 to 5.3 times the pitch and back.
        const double shape = std::sin(kPi * std::min(t / hold, 1.0));
        const double swing = vibratoDepth * std::min(1.0, std::max(0.0, (t - 0.08) / 0.1));
        // The sag reaches 3% at the end of the hold, about half a semitone, and stays there.
        const double pitch = hz * (1.0 - 0.03 * std::min(t / hold, 1.0)) * (1.0 + swing * vibrato.next(6.0));
        const float raw = 0.5f * (sawA.next(pitch) + sawB.next(pitch * 1.005));
        out[start + i] += envelope.level(t, hold) * mute.lowpass(raw, pitch * (1.3 + 4.0 * shape), 1.4);
    }
}

}  // namespace

Signal somethingGoodSound() {
    Signal out = silence(0.35);
    const std::array<const char*, 6> notes{"E6", "G6", "A6", "C7", "D7", "E7"};
    for (std::size_t k = 0; k < notes.size(); ++k) {
        const double at = 0.035 * static_cast<double>(k);
        mixAt(out, glockVoice(pitchOf(notes[k]), 0.0, 0.5f + 0.1f * static_cast<float>(k)), at);
    }
    Rng rng(0x5BA);
    Svf air;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // x runs from 0 to 1 over the clip, so 0.35 must match the buffer length for the half-sine
        // to end at silence.
        const double x = secondsAt(i) / 0.35;
        out[i] += 0.08f * static_cast<float>(std::sin(kPi * x)) * air.highpass(rng.white(), 7000.0);
    }
    return out;
}

Signal checkoutSound() {
    Signal out = silence(0.6);
    Rng rng(0xCA5);
    // "Ka": the latch lets go and the drawer runs out.
    strike(out, 0.0, 160.0, kLatchModes, 0.6f);
    noiseHit(out, 0.0, {1400.0, 1.2, 0.012, 1.0f}, rng);
    noiseHit(out, 0.004, {3800.0, 3.0, 0.008, 0.6f}, rng);
    noiseHit(out, 0.055, {900.0, 1.0, 0.02, 0.7f}, rng);
    // "Ching": the bell, with a slightly detuned double for its shimmer.
    strike(out, 0.1, 1975.5, kRegisterBellModes, 0.7f);
    // 0.5% of 1975.5 Hz is a difference of about 10 Hz, heard as beating. At half the gain the
    // double cannot cancel the first bell.
    strike(out, 0.1, 1975.5 * 1.005, kRegisterBellModes, 0.35f);
    // The jitter stays under the 0.045 s spacing, so the coins keep their order, with gaps between
    // 0.025 and 0.065 s.
    for (int coin = 0; coin < 4; ++coin) {
        const double at = 0.22 + 0.045 * coin + rng.range(0.0, 0.02);
        addClink(out, at, rng.range(3000.0, 4200.0), 0.08f, rng);
    }
    return out;
}

Signal timeUpSound() {
    Signal out = silence(0.8);
    Rng rng(0xA1A);
    // Two rings; the hammer flips between the bells 24 times a second.
    const std::array<std::array<double, 2>, 2> rings{{{0.0, 0.34}, {0.42, 0.76}}};
    // Counted across both rings so the alternation carries on: the first ring has nine blows, 0 to
    // 8, and the second therefore starts on the 1480 Hz bell.
    int blow = 0;
    for (const auto& ring : rings) {
        for (double at = ring[0]; at < ring[1]; at += 1.0 / 24.0, ++blow) {
            const double hz = blow % 2 == 0 ? 1320.0 : 1480.0;
            strike(out, at, hz, kAlarmBellModes, static_cast<float>(0.25 * rng.range(0.9, 1.1)));
        }
    }
    return out;
}

Signal winSound() {
    Signal out = silence(1.6);
    struct Blast {
        const char* note;
        double at;
        double hold;
    };
    const std::array<Blast, 6> tune{{
        {"G4", 0.0, 0.1},
        {"C5", 0.13, 0.1},
        {"E5", 0.26, 0.1},
        {"G5", 0.39, 0.22},
        {"E5", 0.63, 0.1},
        {"G5", 0.76, 0.72},
    }};
    for (const Blast& blast : tune) mixAt(out, brassVoice(pitchOf(blast.note), blast.hold, 0.9f), blast.at, 0.5f);
    // The band joins on the last note: the chord underneath, a drum and a glint on top.
    for (const char* note : {"C4", "E4", "C5"}) mixAt(out, brassVoice(pitchOf(note), 0.72, 0.7f), 0.76, 0.22f);
    mixAt(out, brassVoice(pitchOf("C3"), 0.72, 0.8f), 0.76, 0.3f);
    mixAt(out, kickVoice(pitchOf("C2"), 0.2, 1.0f), 0.76, 0.5f);
    mixAt(out, glockVoice(pitchOf("G6"), 0.0, 0.6f), 0.76, 0.2f);
    return out;
}

// A note lasts its hold plus a 0.08 s release, so the first ends at 0.34 s and overlaps the next,
// at 0.32 s, by 20 ms. The last ends at 1.38 s, just inside the clip.
Signal loseSound() {
    Signal out = silence(1.4);
    addTromboneNote(out, 0.0, pitchOf("Bb3"), 0.26, 0.0);
    addTromboneNote(out, 0.32, pitchOf("A3"), 0.26, 0.0);
    addTromboneNote(out, 0.64, pitchOf("Ab3"), 0.26, 0.0);
    addTromboneNote(out, 0.96, pitchOf("G3"), 0.34, 0.02);
    return out;
}

Signal tapSound() {
    Signal out = silence(0.08);
    Rng rng(0x7A9);
    noiseHit(out, 0.0, {3200.0, 1.2, 0.003, 0.8f}, rng);
    strike(out, 0.0, 1500.0, kClickModes, 0.5f);
    return out;
}

Signal slideSound() {
    constexpr double seconds = 0.35;
    Signal out = silence(seconds);
    Rng rng(0x511D);
    Svf filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = secondsAt(i);
        // The glide passes its geometric mean, 1200 Hz, at 0.15 s and holds 3200 Hz for the last
        // 0.05 s.
        const double centre = expSweep(450.0, 3200.0, t, 0.3);
        // A negative base with exponent 1.5 gives NaN, so t must stay within the clip length used
        // in the sine.
        const auto level = static_cast<float>(std::pow(std::sin(kPi * t / seconds), 1.5));
        out[i] = level * filter.bandpass(rng.white(), centre, 1.4);
    }
    return out;
}

Signal coinSound() {
    Signal out = silence(0.3);
    Rng rng(0xC01);
    addClink(out, 0.0, 2600.0, 1.0f, rng);
    addClink(out, 0.065, 2950.0, 0.6f, rng);
    addClink(out, 0.115, 2750.0, 0.25f, rng);
    return out;
}

Signal buySound() {
    Signal out = silence(0.5);
    Rng rng(0xB0B);
    addClink(out, 0.0, 2600.0, 0.4f, rng);
    const std::array<const char*, 3> chime{"E6", "G6", "C7"};
    // The chime notes fall at 0.05, 0.12 and 0.19 s; the keys note below joins the last of them.
    for (std::size_t k = 0; k < chime.size(); ++k)
        mixAt(out, glockVoice(pitchOf(chime[k]), 0.0, 0.8f), 0.05 + 0.07 * static_cast<double>(k));
    mixAt(out, keysVoice(pitchOf("C6"), 0.15, 0.6f), 0.19, 0.35f);
    return out;
}

}  // namespace sfx
