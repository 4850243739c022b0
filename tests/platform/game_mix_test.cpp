// The diner's sound as a player hears it, rendered offline: the game scene
// with the bot serving, its sound going through the desktop's mixer, a frame's
// worth of the mix taken after every frame, the game paused on the way (the
// window losing focus: no ad, the sounds held) and resumed with P. The render is written as a WAV for a listen
// (TMP/stackhouse_tests/game_mix.wav) and read here: nothing is clipped, and
// no gain change (the pause's master volume, a stop) clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "bot/cook_bot.h"
#include "platform/audio/mixer_audio.h"
#include "platform/input/input.h"
#include "support/engine_fixture.h"

namespace sh::test {
namespace {

constexpr int kRate = 22050, kChannels = 2;
constexpr int kFrameSamples = kRate / 50;  // one 0.02 s frame

void put16(std::ofstream& f, uint16_t v) { f.put(static_cast<char>(v & 0xff)).put(static_cast<char>(v >> 8)); }
void put32(std::ofstream& f, uint32_t v) {
    put16(f, static_cast<uint16_t>(v & 0xffff));
    put16(f, static_cast<uint16_t>(v >> 16));
}

void writeWav(const std::string& path, const std::vector<int16_t>& s) {
    std::ofstream f(path, std::ios::binary);
    const auto bytes = static_cast<uint32_t>(s.size() * 2);
    f.write("RIFF", 4);
    put32(f, 36 + bytes);
    f.write("WAVEfmt ", 8);
    put32(f, 16);
    put16(f, 1);
    put16(f, kChannels);
    put32(f, kRate);
    put32(f, kRate * kChannels * 2);
    put16(f, kChannels * 2);
    put16(f, 16);
    f.write("data", 4);
    put32(f, bytes);
    for (int16_t v : s) put16(f, static_cast<uint16_t>(v));
}

// The largest step between neighbouring frames of one channel, in [from, to) frames.
int largestStep(const std::vector<int16_t>& s, size_t from, size_t to) {
    int worst = 0;
    for (size_t f = std::max<size_t>(from, 1); f < to && f * kChannels < s.size(); ++f)
        for (int c = 0; c < kChannels; ++c)
            worst = std::max(worst, std::abs(s[f * kChannels + c] - s[(f - 1) * kChannels + c]));
    return worst;
}

void loseFocus(Engine& e) { e.input().push({InputEvent::Type::FocusLost, Vec2{0}, Key::P}); }

void pressP(Engine& e) {
    e.input().push({InputEvent::Type::KeyDown, Vec2{0}, Key::P});
    e.input().push({InputEvent::Type::KeyUp, Vec2{0}, Key::P});
}

TEST(GameMix, TheDinersSoundIsNeitherClippedNorClicking) {
    auto e = makeEngine();
    auto audio = std::make_unique<MixerAudio>(*e, std::make_unique<Mixer>(kRate, kChannels));
    Mixer& mixer = audio->mixer();
    e->audio().setBackend(std::move(audio));
    bot::CookBot::attach(*e);
    loadGameScene(*e, "Game-vx");

    const int frames = 1500, pauseAt = 600, resumeAt = 700;  // 30 s; the pause from 12 s to 14 s
    std::vector<int16_t> mix(static_cast<size_t>(frames * kFrameSamples * kChannels));
    for (int f = 1; f <= frames; ++f) {
        if (f == pauseAt) loseFocus(*e);
        if (f == resumeAt) pressP(*e);
        runFrames(*e, 1);
        mixer.mix(mix.data() + static_cast<size_t>((f - 1) * kFrameSamples * kChannels), kFrameSamples);
    }
    writeWav(tempPath("game_mix.wav"), mix);

    const auto [low, high] = std::minmax_element(mix.begin(), mix.end());
    const long clipped = std::count_if(mix.begin(), mix.end(), [](int16_t v) { return v == 32767 || v == -32768; });
    EXPECT_EQ(clipped, 0) << "peaks " << *low << " .. " << *high;
    EXPECT_GT(*high, 2000) << "the music and the kitchen are heard";

    // The pause silences the mix (the master volume, the held voices) within a glide, and the
    // resume brings it back the same way: a glide steps no further than the sound does by
    // itself in the frame before the pause and after the resume's glide (a cut would).
    const auto at = [](int frame) { return static_cast<size_t>((frame - 1) * kFrameSamples); };
    const size_t glide = kRate * Mixer::kRampMs / 1000 + 2;
    EXPECT_LE(largestStep(mix, at(pauseAt), at(pauseAt) + glide), largestStep(mix, at(pauseAt - 1), at(pauseAt)));
    EXPECT_LE(largestStep(mix, at(resumeAt), at(resumeAt) + glide),
              largestStep(mix, at(resumeAt) + glide, at(resumeAt + 2)));
    EXPECT_EQ(largestStep(mix, at(pauseAt + 1), at(resumeAt)), 0) << "silent while paused";
    EXPECT_GT(largestStep(mix, at(resumeAt + 1), at(resumeAt + 2)), 0) << "heard again after the resume";
}

}  // namespace
}  // namespace sh::test
