// Holding the sounds of the moment (pauseAll) and letting them go on
// (resumeAll), headless: a held clip counts as playing and loses none of its
// length; a source played or stopped while held is let go; one started while
// others are held plays as usual.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/audio/audio.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

AudioSource* speaker(Engine& e, const char* clip) {
    auto* s = e.createObject("Speaker")->add<AudioSource>();
    s->setClip(ClipRef{e.assets().clip(clip)});
    return s;
}

// Frames of 0.02 s a clip of this length plays once started (as in the frame it starts).
int framesOf(const AudioSource& s) {
    return static_cast<int>(std::ceil(static_cast<double>(s.endsAtUs - s.startedAtUs) / 20000.0));
}

TEST(PlatformSoundHold, AHeldClipPlaysOutTheRestOfItsLengthAfterTheResume) {
    auto e = test::makeEngine();
    AudioSource* held = speaker(*e, "time_up");
    test::runFrames(*e, 1);
    held->play();
    const int length = framesOf(*held);
    ASSERT_GT(length, 10);
    test::runFrames(*e, 5);
    e->audio().pauseAll();
    EXPECT_TRUE(held->isPaused());
    test::runFrames(*e, length * 2);  // longer than the clip: it still waits
    EXPECT_TRUE(held->isPlaying());

    // Started while the others are held: it is not held and ends after its own length.
    AudioSource* fresh = speaker(*e, "pick");
    fresh->play();
    EXPECT_FALSE(fresh->isPaused());
    test::runFrames(*e, framesOf(*fresh) + 1);
    EXPECT_FALSE(fresh->isPlaying());

    e->audio().resumeAll();
    EXPECT_FALSE(held->isPaused());
    int playing = 0;
    while (held->isPlaying() && playing < 10 * length) {
        test::runFrames(*e, 1);
        ++playing;
    }
    EXPECT_NEAR(playing, length - 5, 1) << "the held time does not count as played";
    EXPECT_FALSE(held->playing) << "the audio system ended the playback";
}

TEST(PlatformSoundHold, PlayingOrStoppingAHeldSourceLetsItGo) {
    auto e = test::makeEngine();
    AudioSource* replayed = speaker(*e, "time_up");
    AudioSource* stopped = speaker(*e, "time_up");
    AudioSource* looping = speaker(*e, "music_menu");
    looping->loop = true;
    test::runFrames(*e, 1);
    for (AudioSource* s : {replayed, stopped, looping}) s->play();
    e->audio().pauseAll();
    for (AudioSource* s : {replayed, stopped, looping}) EXPECT_TRUE(s->isPaused());
    replayed->play();
    stopped->stop();
    EXPECT_FALSE(replayed->isPaused());
    EXPECT_FALSE(stopped->isPaused());
    EXPECT_FALSE(stopped->isPlaying());
    const int64_t replayedEnds = replayed->endsAtUs;
    test::runFrames(*e, 10);
    e->audio().resumeAll();
    EXPECT_EQ(replayed->endsAtUs, replayedEnds) << "a source let go is not shifted on the resume";
    EXPECT_FALSE(looping->isPaused());
    EXPECT_TRUE(looping->isPlaying());
    // A source destroyed while held is let go with it.
    e->audio().pauseAll();
    e->destroy(&looping->gameObject());
    test::runFrames(*e, 1);
    e->audio().resumeAll();
    EXPECT_TRUE(replayed->isPlaying());
}

}  // namespace
}  // namespace sh
