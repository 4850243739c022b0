// Sound playback length and the OpenAL backend on its null output, headless.
#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "platform/backend/openal/openal_audio.h"
#include "support/engine_fixture.h"

namespace sh::test {
namespace {

// OpenAL Soft's null output for the life of a test (the variable is put back afterwards).
class NullDriver {
public:
    NullDriver() {
        if (const char* v = std::getenv("ALSOFT_DRIVERS")) old_ = v;
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    ~NullDriver() {
        if (old_) setenv("ALSOFT_DRIVERS", old_->c_str(), 1);
        else unsetenv("ALSOFT_DRIVERS");
    }

private:
    std::optional<std::string> old_;
};

// Frames of 0.02 s during which a clip started before frame 1 still plays.
int framesPlaying(double lengthSeconds) {
    const auto us = static_cast<int64_t>(std::llround(lengthSeconds * 1e6));
    return static_cast<int>((us + 19999) / 20000) - 1;
}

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
    ASSERT_GT(length, 0);
    const int playing = framesPlaying(length);
    for (int f = 1; f <= playing; ++f) {
        runFrames(e, 1);
        ASSERT_TRUE(s->isPlaying()) << "frame " << f << " of a " << length << " s clip";
    }
    runFrames(e, 1);
    EXPECT_FALSE(s->isPlaying()) << "after " << length << " s";
    EXPECT_FALSE(s->playing) << "the audio system ended the playback";
}

class ClipLength : public ::testing::TestWithParam<const char*> {};

TEST_P(ClipLength, NullOutputPlaysAClipForItsLength) {
    auto e = makeEngine();
    loadGameScene(*e, "Sample");
    checkPlaysForItsLength(*e, GetParam());
}

TEST_P(ClipLength, OpenAlNullOutputPlaysAClipForItsLength) {
    NullDriver driver;
    auto e = makeEngine();
    auto al = openal::OpenAlAudio::open(*e);
    ASSERT_NE(al, nullptr) << e->log().captured();
    e->audio().setBackend(std::move(al));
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
    runFrames(*e, framesPlaying(s->clip->length) + 10);
    EXPECT_TRUE(s->isPlaying()) << "a looping clip outlives its length";
    s->stop();
    EXPECT_FALSE(s->isPlaying());
}

TEST(OpenAlAudio, ForgetsItsVoicesWhenSourcesGoAndWhenItCloses) {
    NullDriver driver;
    auto e = makeEngine();
    auto al = openal::OpenAlAudio::open(*e);
    ASSERT_NE(al, nullptr);
    e->audio().setBackend(std::move(al));
    loadGameScene(*e, "Sample");
    AudioSource* a = soundObject(*e, "pick");
    AudioSource* b = soundObject(*e, "pick");
    runFrames(*e, 1);
    a->play();
    b->play();
    EXPECT_NE(a->backendVoice, nullptr);
    EXPECT_NE(a->backendVoice, b->backendVoice) << "one AL source per AudioSource";
    EXPECT_EQ(a->clip->backendData, b->clip->backendData) << "one AL buffer per clip";
    e->destroy(&a->gameObject());
    runFrames(*e, 1);
    EXPECT_TRUE(b->isPlaying());
    e->audio().setBackend(std::make_unique<NullAudioBackend>());
    EXPECT_EQ(b->backendVoice, nullptr);
    EXPECT_EQ(b->clip->backendData, nullptr);
}

// The window's sound opens after the first scene has loaded: the music that scene started on
// awake goes on in it (an AL source of its own), and the effects played later too.
TEST(OpenAlAudio, TakesOverTheMusicTheSceneStartedBeforeIt) {
    NullDriver driver;
    auto e = makeEngine();
    loadGameScene(*e, "Sample");
    GameObject* musicObject = byName(*e, "Music");
    ASSERT_NE(musicObject, nullptr);
    AudioSource* music = musicObject->get<AudioSource>();
    ASSERT_TRUE(music->isPlaying()) << "started on awake, before any sound device";
    EXPECT_EQ(music->backendVoice, nullptr);
    auto al = openal::OpenAlAudio::open(*e);
    ASSERT_NE(al, nullptr) << e->log().captured();
    e->audio().setBackend(std::move(al));
    EXPECT_NE(music->backendVoice, nullptr) << "the music sounds in the new device";
    EXPECT_TRUE(music->isPlaying());
    AudioSource* pick = soundObject(*e, "pick");
    runFrames(*e, 1);
    pick->play();
    EXPECT_NE(pick->backendVoice, nullptr);
    EXPECT_NE(pick->backendVoice, music->backendVoice);
    e->audio().setBackend(std::make_unique<NullAudioBackend>());
    EXPECT_EQ(music->backendVoice, nullptr);
}

}  // namespace
}  // namespace sh::test
