// Sound playback length, and the desktop's sound (the mixer on an SDL device)
// on SDL's dummy output, headless.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/backend/null/null_port.h"
#include "platform/backend/sdl/sdl_audio.h"
#include "support/engine_fixture.h"

namespace sh::test {
namespace {

// Frames of 0.02 s during which a clip started before frame 1 still plays.
int framesPlaying(double lengthSeconds) {
    // Rounding to whole microseconds first keeps a floating-point tail from adding a frame in the
    // round-up below.
    const auto us = static_cast<int64_t>(std::llround(lengthSeconds * 1e6));
    // The last of the rounded-up frames reaches the end of the clip, so it is taken off. 0.05 s
    // gives 69999 / 20000 = 3, less 1 = 2: still playing at 0.02 and 0.04 s, over at 0.06 s. An
    // exact 0.04 s gives 1, as reaching the length counts as ended.
    return static_cast<int>((us + 19999) / 20000) - 1;
}

// Adds a source to the running scene without starting it; callers run a frame before play().
AudioSource* soundObject(Engine& e, const std::string& clip) {
    GameObject* o = e.createObject("Sound");
    auto* s = o->add<AudioSource>();
    s->setClip(ClipRef{e.assets().clip(clip)});
    return s;
}

// Plays `clip` once and checks it reports playing for exactly its length, then stopped.
void checkPlaysForItsLength(Engine& e, const std::string& clip) {
    SCOPED_TRACE(clip);
    AudioSource* s = soundObject(e, clip);
    runFrames(e, 1);
    s->play();
    const double length = s->clip->length;
    // A failed ASSERT leaves only this helper, so the calling test still runs whatever follows the
    // call.
    ASSERT_GT(length, 0);
    const int playing = framesPlaying(length);
    for (int f = 1; f <= playing; ++f) {
        runFrames(e, 1);
        ASSERT_TRUE(s->isPlaying()) << "frame " << f << " of a " << length << " s clip";
    }
    // This one frame carries the clip to or past its length.
    runFrames(e, 1);
    EXPECT_FALSE(s->isPlaying()) << "after " << length << " s";
    EXPECT_FALSE(s->playing) << "the audio system ended the playback";
}

// The parameter is a clip name, and each test below runs once per name in the instantiation.
class ClipLength : public ::testing::TestWithParam<const char*> {};

// The engine keeps the output it was made with, and its default 20000 us step is the one
// framesPlaying() counts in.
TEST_P(ClipLength, NullOutputPlaysAClipForItsLength) {
    auto e = makeEngine();
    loadGameScene(*e, "Sample");
    checkPlaysForItsLength(*e, GetParam());
}

TEST_P(ClipLength, SdlDummyOutputPlaysAClipForItsLength) {
    auto e = makeEngine();
    auto audio = sdl::SdlAudio::open(*e, sdl::SdlAudio::Output::Dummy);
    ASSERT_NE(audio, nullptr) << e->log().captured();
    // Set before the scene loads, so that music started on awake already goes to this output.
    e->audio().setBackend(std::move(audio));
    loadGameScene(*e, "Sample");
    checkPlaysForItsLength(*e, GetParam());
    EXPECT_EQ(e->log().captured().find("warning"), std::string::npos) << e->log().captured();
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipLength, ::testing::Values("pick", "coin", "time_up", "music_menu"));

TEST(SampleSound, LoopingMusicPlaysUntilStopped) {
    auto e = makeEngine();
    loadGameScene(*e, "Sample");
    GameObject* music = byName(*e, "Music");
    ASSERT_NE(music, nullptr);
    AudioSource* s = music->get<AudioSource>();
    ASSERT_TRUE(s->loop && s->playOnAwake);
    // A clip that did not loop would end one frame after framesPlaying(), so ten more go well past
    // it: 49 + 10 frames for a 1 s clip.
    runFrames(*e, framesPlaying(s->clip->length) + 10);
    EXPECT_TRUE(s->isPlaying()) << "a looping clip outlives its length";
    s->stop();
    EXPECT_FALSE(s->isPlaying());
}

// ASSERT_NE needs a function returning void, so this one only records the failure and callers must
// check for null themselves.
std::unique_ptr<sdl::SdlAudio> dummyOutput(Engine& e) {
    auto audio = sdl::SdlAudio::open(e, sdl::SdlAudio::Output::Dummy);
    EXPECT_NE(audio, nullptr) << e.log().captured();
    return audio;
}

TEST(SdlAudio, ForgetsItsVoicesWhenSourcesGoAndWhenItCloses) {
    auto e = makeEngine();
    auto audio = dummyOutput(*e);
    ASSERT_NE(audio, nullptr);
    // Taken before the move empties `audio`. The mixer stays at the same address, and is read only
    // while this backend is set.
    Mixer& mixer = audio->mixer();
    e->audio().setBackend(std::move(audio));
    loadGameScene(*e, "Sample");
    // The scene's own voices are the baseline for the counts below.
    const int music = mixer.voicesInUse();
    AudioSource* a = soundObject(*e, "pick");
    AudioSource* b = soundObject(*e, "pick");
    runFrames(*e, 1);
    a->play();
    b->play();
    EXPECT_NE(a->backendVoice, nullptr);
    EXPECT_NE(a->backendVoice, b->backendVoice) << "a voice of its own for each playback";
    EXPECT_FALSE(a->clip->samples.empty()) << "the clip's samples, read once, stay in the clip";
    EXPECT_EQ(mixer.voicesInUse(), music + 2);
    a->play();
    // An upper bound, because the old voice may or may not still be counted while it fades.
    EXPECT_LE(mixer.voicesInUse(), music + 3) << "played again: a new voice, the old one fading out";
    e->destroy(&a->gameObject());
    runFrames(*e, 1);
    EXPECT_TRUE(b->isPlaying());
    e->audio().setBackend(std::make_unique<NullAudioBackend>());
    // The source outlives the backend, so a voice pointer left in it would dangle.
    EXPECT_EQ(b->backendVoice, nullptr);
}

// No driver that SDL knows opens: after the device check, the dummy output, with one warning.
TEST(SdlAudio, WithoutASoundDeviceItPlaysToTheDummyOutput) {
    const char* old = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the string getenv returned; afterwards `old` only tells
    // set from unset.
    const std::string saved = old ? old : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto e = makeEngine();
    auto audio = sdl::SdlAudio::open(*e);
    // Restored before the first ASSERT, whose early return would otherwise leave the bogus driver
    // to later tests in this process.
    if (old)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    ASSERT_NE(audio, nullptr) << e->log().captured();
    // Compares the whole log, so a second warning or any other line fails too.
    EXPECT_EQ(e->log().captured(), "warning: no sound device could be opened; sound plays to SDL's dummy output\n");
    Mixer& mixer = audio->mixer();
    e->audio().setBackend(std::move(audio));
    loadGameScene(*e, "Sample");
    EXPECT_EQ(mixer.voicesInUse(), 1) << "the scene's music";
}

// The window's sound opens after the first scene has loaded: the music that scene started on
// awake goes on in it (a voice of its own), and the effects played later too.
TEST(SdlAudio, TakesOverTheMusicTheSceneStartedBeforeIt) {
    auto e = makeEngine();
    loadGameScene(*e, "Sample");
    GameObject* musicObject = byName(*e, "Music");
    ASSERT_NE(musicObject, nullptr);
    AudioSource* music = musicObject->get<AudioSource>();
    ASSERT_TRUE(music->isPlaying()) << "started on awake, before any sound device";
    EXPECT_EQ(music->backendVoice, nullptr);
    auto audio = dummyOutput(*e);
    ASSERT_NE(audio, nullptr);
    Mixer& mixer = audio->mixer();
    // Opening the device starts nothing; the music gets its voice when the backend is set.
    EXPECT_EQ(mixer.voicesInUse(), 0);
    e->audio().setBackend(std::move(audio));
    EXPECT_NE(music->backendVoice, nullptr) << "the music sounds in the new device";
    EXPECT_EQ(mixer.voicesInUse(), 1);
    EXPECT_TRUE(music->isPlaying());
    AudioSource* pick = soundObject(*e, "pick");
    runFrames(*e, 1);
    pick->play();
    EXPECT_NE(pick->backendVoice, nullptr);
    EXPECT_NE(pick->backendVoice, music->backendVoice);
    EXPECT_EQ(mixer.voicesInUse(), 2);
    e->audio().setBackend(std::make_unique<NullAudioBackend>());
    EXPECT_EQ(music->backendVoice, nullptr);
}

}  // namespace
}  // namespace sh::test
