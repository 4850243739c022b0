// The sound mixer through its own interface: clips made here sample by sample,
// mixed into buffers and read back. Sums saturate, gains glide, loops wrap
// without a gap, a pause holds the position, a voice ends at its clip's last
// frame and gives its slot back, resampling keeps a clip's length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/core/assets.h"

namespace sh {
namespace {

constexpr int kRate = 22050;
// The integer division drops any fraction of a frame, so the tests below allow a frame or two
// beyond this count before they expect a gain to have settled.
const int kRampFrames = kRate * Mixer::kRampMs / 1000;  // a gain's full swing

// Samples are interleaved: a clip's frame count is the number of samples divided by its channels,
// so {1000, -3000, 1000, -3000} with 2 channels is two frames.
AudioClip clipOf(std::vector<int16_t> samples, int channels = 1, int rate = kRate) {
    AudioClip c;
    c.channels = channels;
    c.sampleRate = rate;
    c.samples = std::move(samples);
    return c;
}

// With a level input, a change in the output can only come from gains, the ramp or the clip's end.
AudioClip constant(int16_t value, int frames, int rate = kRate) {
    return clipOf(std::vector<int16_t>(static_cast<size_t>(frames), value), 1, rate);
}

// Sample i is i + 1: the output names the position it came from.
AudioClip counting(int frames) {
    std::vector<int16_t> s(static_cast<size_t>(frames));
    // Starting at 1 keeps zero out of the clip, so a zero in the output means silence. The count
    // must stay at or below 32767 to fit a sample.
    for (int i = 0; i < frames; ++i) s[static_cast<size_t>(i)] = static_cast<int16_t>(i + 1);
    return clipOf(std::move(s));
}

std::vector<int16_t> mix(Mixer& m, int frames) {
    // The buffer starts out filled with a non-zero value, so a frame the mixer failed to write
    // shows up as a wrong sample instead of passing for silence. The length counts frames, hence
    // the factor for the channels.
    std::vector<int16_t> out(static_cast<size_t>(frames * m.outputChannels()), 12345);
    m.mix(out.data(), frames);
    return out;
}

// Compares neighbouring samples without regard to channels. On a stereo buffer with equal sides
// every other difference is zero and the rest are the steps from frame to frame.
int largestJump(const std::vector<int16_t>& s) {
    int worst = 0;
    for (size_t i = 1; i < s.size(); ++i) worst = std::max(worst, std::abs(s[i] - s[i - 1]));
    return worst;
}

TEST(Mixer, VoicesSumExactlyBelowTheKnee) {
    struct Case {
        int16_t a, b;
        float gainA, gainB;
        int16_t expected;
    } cases[] = {
        {10000, 12000, 1, 1, 22000},  {-10000, -12000, 1, 1, -22000}, {20000, -30000, 1, 1, -10000},
        {16000, 8000, 0.5f, 0, 8000}, {23197, 0, 1, 1, 23197},  // a clip of the game at its peak
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " x " << c.gainA << " + " << c.b << " x " << c.gainB);
        Mixer m(kRate, 1);
        // Both clips outlast the 500 frames mixed, so the sum has to hold from the first sample to
        // the last. In the fourth case 16000 x 0.5 + 8000 x 0 gives 8000, and the voice at gain
        // zero must still get a handle.
        const AudioClip a = constant(c.a, 1000), b = constant(c.b, 1000);
        ASSERT_NE(m.play(a, c.gainA, false), 0u);
        ASSERT_NE(m.play(b, c.gainB, false), 0u);
        for (int16_t s : mix(m, 500)) ASSERT_EQ(s, c.expected);
    }
}

// Louder sums keep rising, bend below full scale and never wrap, on either side.
TEST(Mixer, LoudSumsSaturateInsteadOfClippingOrWrapping) {
    for (int16_t level : {int16_t{20000}, int16_t{-20000}, int16_t{32767}, int16_t{-32768}}) {
        SCOPED_TRACE(level);
        const AudioClip clip = constant(level, 100);
        int previous = 0;
        for (int voices = 1; voices <= Mixer::kVoices; ++voices) {
            // A fresh mixer for each count starts all voices on the same frame, so the first frame
            // alone is the sum of that many equal samples.
            Mixer m(kRate, 1);
            for (int v = 0; v < voices; ++v) ASSERT_NE(m.play(clip, 1, false), 0u);
            const int out = mix(m, 1).front();
            // A wrapped sum would change sign: two voices at 20000 make 40000, which as 16 bits
            // reads -25536.
            ASSERT_EQ(out > 0, level > 0) << voices << " voices: the sign holds";
            // Equal is allowed because, once saturated, a further voice may add nothing.
            ASSERT_GE(std::abs(out), std::abs(previous)) << voices << " voices: louder or as loud";
            previous = out;
        }
        // Here previous holds the output with all kVoices playing.
        EXPECT_GE(std::abs(previous), 32000) << "saturated";
    }
    Mixer m(kRate, 1);
    const AudioClip loud = constant(20000, 100);
    m.play(loud, 1, false);
    m.play(loud, 1, false);
    // The plain sum is 40000. A hard clip would return exactly 32767, which the upper bound rules
    // out, while the lower one keeps the bend from costing too much level.
    const int two = mix(m, 1).front();
    EXPECT_GT(two, 27000);
    EXPECT_LT(two, 32767) << "two loud clips round off below full scale";
}

TEST(Mixer, ChannelsMapMonoToBothSidesAndStereoToTheMeanOnAMonoOutput) {
    const AudioClip mono = clipOf({1000, 1000});
    // On a mono output the two sides average to (1000 - 3000) / 2 = -1000.
    const AudioClip stereo = clipOf({1000, -3000, 1000, -3000}, 2);
    const AudioClip quad = clipOf({1000, -3000, 7, 7, 1000, -3000, 7, 7}, 4);  // its first two channels
    struct Case {
        const AudioClip* clip;
        int outChannels;
        std::vector<int16_t> expected;  // the first frame
    } cases[] = {
        {&mono, 2, {1000, 1000}},
        {&stereo, 2, {1000, -3000}},
        {&stereo, 1, {-1000}},
        {&quad, 2, {1000, -3000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clip->channels << " channels to " << c.outChannels);
        Mixer m(kRate, c.outChannels);
        ASSERT_NE(m.play(*c.clip, 1, false), 0u);
        const std::vector<int16_t> out = mix(m, 1);
        EXPECT_EQ(out, c.expected);
    }
}

// A gain change glides to its target within the ramp, never by a step larger than the ramp's.
TEST(Mixer, VoiceAndMasterGainsGlideToTheirTargets) {
    struct Case {
        const char* what;
        // Applied between two mixes, so the glide has to begin with the first frame of the second
        // one.
        std::function<void(Mixer&, Mixer::Voice)> change;
        int16_t target;
        int gliding;  // gains moving at once
    } cases[] = {
        {"voice gain down", [](Mixer& m, Mixer::Voice v) { m.setGain(v, 0.25f); }, 2500, 1},
        {"master gain down", [](Mixer& m, Mixer::Voice) { m.setMasterGain(0.5f); }, 5000, 1},
        {"both to silence",
         [](Mixer& m, Mixer::Voice v) {
             m.setGain(v, 0);
             m.setMasterGain(0);
         },
         0, 2},
        {"voice gain up past one", [](Mixer& m, Mixer::Voice v) { m.setGain(v, 2); }, 20000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mixer m(kRate, 2);
        const AudioClip clip = constant(10000, kRate);
        const Mixer::Voice v = m.play(clip, 1, false);
        std::vector<int16_t> out = mix(m, 100);
        ASSERT_EQ(out.back(), 10000) << "a voice starts at its gain";
        c.change(m, v);
        // Twice the ramp, so the second half shows that the gain stays at its target.
        out = mix(m, 2 * kRampFrames);
        out.insert(out.begin(), {10000, 10000});  // the frame before the change
        // A swing of 10000 spread over the ramp gives the largest step per frame; the 2 leaves
        // room for the division's remainder and rounding. Two gains moving together may double it.
        EXPECT_LE(largestJump(out), c.gliding * (10000 / kRampFrames + 2)) << "no click";
        // Index 2 is the first sample mixed after the change, behind the stereo frame put in
        // front.
        EXPECT_NE(out[2], 10000) << "on its way at once";
        EXPECT_EQ(out[static_cast<size_t>(2 * (kRampFrames + 2))], c.target) << "reached within the ramp";
        EXPECT_EQ(out.back(), c.target);
    }
}

TEST(Mixer, ALoopedClipWrapsWithoutAGapAndStopFadesItOut) {
    Mixer m(kRate, 1);
    const AudioClip clip = counting(300);  // longer than a mixing pass, so wraps fall inside one
    const Mixer::Voice v = m.play(clip, 1, true);
    const std::vector<int16_t> out = mix(m, 1000);
    // Frame 299 gives 300 and frame 300 gives 1 again, so a skipped, repeated or silent frame at
    // the seam breaks the match.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(out[static_cast<size_t>(i)], i % 300 + 1) << "frame " << i;
    m.stop(v);
    const std::vector<int16_t> tail = mix(m, 2 * kRampFrames);
    // After 1000 frames the position is 1000 % 300 = 100, whose sample is 101 at full gain. A
    // lower value shows that the fade starts with the very first frame.
    EXPECT_LT(tail.front(), 1000 % 300 + 1);
    EXPECT_GT(tail.front(), 0) << "fades rather than cuts";
    EXPECT_EQ(tail[static_cast<size_t>(kRampFrames)], 0);
    // The slot is checked only after one more pass, so the test does not require it to be freed
    // within the pass in which the voice falls silent.
    mix(m, 1);
    EXPECT_EQ(m.voicesInUse(), 0) << "the stopped voice gives its slot back";
}

// Frames of silence left out, the output is the clip once through, full or fading.
TEST(Mixer, PauseHoldsThePositionAndResumeGoesOnFromIt) {
    Mixer m(kRate, 1);
    const int length = 2000;
    const AudioClip clip = counting(length);
    const Mixer::Voice v = m.play(clip, 1, false);
    std::vector<int16_t> heard;
    // Dropping zeros joins the parts before and after the pause into one run. This works because
    // the counting clip has no zero sample of its own.
    auto listen = [&](int frames) {
        for (int16_t s : mix(m, frames))
            if (s != 0) heard.push_back(s);
    };
    listen(500);
    m.pause(v);
    listen(700);  // the fade, then silence
    EXPECT_EQ(m.voicesInUse(), 1) << "a held voice keeps its slot";
    m.resume(v);
    // More than what is left of the clip, so the voice also plays to its end.
    listen(3000);
    ASSERT_EQ(heard.size(), static_cast<size_t>(length)) << "no frame skipped or played twice";
    for (int i = 0; i < length; ++i) {
        const int full = i + 1, got = heard[static_cast<size_t>(i)];
        // The clip moves on during the fade out and the fade in, one ramp each, and stands still
        // between them. The faded samples therefore form one stretch from frame 500, with 2 frames
        // to spare, and may be quieter but not zero.
        const bool fading = (i >= 500 && i < 500 + 2 * kRampFrames + 2);
        if (fading)
            ASSERT_TRUE(got > 0 && got <= full) << "frame " << i;
        else
            ASSERT_EQ(got, full) << "frame " << i;
    }
    mix(m, 1);
    EXPECT_EQ(m.voicesInUse(), 0);
}

TEST(Mixer, AVoiceEndsAtItsClipsLastFrameAndFreesItsSlot) {
    // A single frame, lengths just below, at and above 256, and a long clip, to catch a frame lost
    // or added where a block ends.
    for (int length : {1, 255, 256, 257, 1000}) {
        SCOPED_TRACE(testing::Message() << length << " frames");
        Mixer m(kRate, 2);
        const AudioClip clip = constant(1000, length);
        ASSERT_NE(m.play(clip, 1, false), 0u);
        // The 600 frames past the end must be written as silence, not left as they were.
        const std::vector<int16_t> out = mix(m, length + 600);
        for (int f = 0; f < length + 600; ++f)
            ASSERT_EQ(out[static_cast<size_t>(2 * f)], f < length ? 1000 : 0) << "frame " << f;
        mix(m, 1);
        EXPECT_EQ(m.voicesInUse(), 0);
    }
}

TEST(Mixer, EveryVoiceBusyRefusesAPlayUntilOneEnds) {
    Mixer m(kRate, 1);
    const AudioClip clip = constant(100, 10);
    std::vector<Mixer::Voice> voices;
    // These voices are not mixed yet, so none can end and free a slot while the rest are being
    // started.
    for (int i = 0; i < Mixer::kVoices; ++i) voices.push_back(m.play(clip, 1, false));
    EXPECT_EQ(std::count(voices.begin(), voices.end(), 0u), 0);
    EXPECT_EQ(m.play(clip, 1, false), 0u) << "no voice left";
    m.stop(voices[3]);  // never mixed: nothing to fade, free at once
    const Mixer::Voice again = m.play(clip, 1, false);
    EXPECT_NE(again, 0u);
    EXPECT_NE(again, voices[3]) << "a new playback is a new handle";
    m.setGain(voices[3], 1);  // an old handle names nothing
    // Longer than the 10-frame clips, so every voice reaches its end in this pass.
    mix(m, 20);
    mix(m, 1);
    EXPECT_EQ(m.voicesInUse(), 0) << "played out";
    EXPECT_NE(m.play(clip, 1, false), 0u);
}

TEST(Mixer, ResamplingKeepsTheClipsLength) {
    struct Case {
        int clipRate, outRate, frames;
    } cases[] = {
        {44100, 22050, 4410}, {11025, 22050, 1103}, {22050, 44100, 2205}, {48000, 22050, 4800}, {8000, 48000, 800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clipRate << " Hz to " << c.outRate << " Hz");
        Mixer m(c.outRate, 1);
        const AudioClip clip = constant(3000, c.frames, c.clipRate);
        ASSERT_NE(m.play(clip, 1, false), 0u);
        const std::vector<int16_t> out = mix(m, c.outRate);  // a second, more than the clip
        // The clip is level and not zero, so counting the non-zero samples of the mono output
        // measures how long it sounded.
        const auto sounding = std::count_if(out.begin(), out.end(), [](int16_t s) { return s != 0; });
        // For example 1103 frames at 11025 Hz last 1103 x 22050 / 11025 = 2206 output frames; one
        // frame either way is accepted for the rounding at the end.
        const double expected = static_cast<double>(c.frames) * c.outRate / c.clipRate;
        EXPECT_NEAR(static_cast<double>(sounding), expected, 1.0);
        EXPECT_EQ(*std::max_element(out.begin(), out.end()), 3000) << "a level held through the resampling";
    }
}

TEST(Mixer, AClipWithoutSamplesIsNotPlayed) {
    Mixer m(kRate, 2);
    EXPECT_EQ(m.play(clipOf({}), 1, false), 0u);
    // One sample shared by two channels makes no whole frame, so it is refused like the empty
    // clip, with handle 0 and no slot taken.
    EXPECT_EQ(m.play(clipOf({1}, 2), 1, false), 0u) << "half a stereo frame";
    EXPECT_EQ(m.voicesInUse(), 0);
}

}  // namespace
}  // namespace sh
