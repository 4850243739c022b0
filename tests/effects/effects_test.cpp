// The pulse, the texture scroller and the indexed sound player through the
// real engine (fixture front1_effects).
#include <algorithm>

#include <gtest/gtest.h>

#include "effects/heart_beat_animation_effect.h"
#include "effects/sfx_player.h"
#include "effects/texture_scroller.h"
#include "platform/audio/audio.h"
#include "platform/render/render.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// Each test builds its own Effects, whose constructor makes an engine and loads the scene, so one
// test's objects never reach the next. A test then finds an object by name, steps the engine frame
// by frame and reads the scale, texture offset or audio source after each step. The frame counts
// rest on a step of 0.02 s, so 250 frames are 5 s. Where an effect must land on its end value the
// checks use exact float equality.
struct Effects {
    std::unique_ptr<Engine> e = test::makeEngine();
    Effects() { test::loadFixture(*e, "front1_effects"); }
    GameObject* obj(const std::string& name) { return test::byName(*e, name); }
};

TEST(HeartBeat, BeatsBetweenOneAndIntensityInXAndYAndNeverTouchesZ) {
    Effects f;
    GameObject* pulse = f.obj("Pulse");
    auto* beat = pulse->get<HeartBeatAnimationEffect>();
    EXPECT_EQ(beat->intensity, 1.1f);
    // The extremes start outside the range of the pulse, so the first frame replaces all four.
    float minX = 10, maxX = 0, minY = 10, maxY = 0;
    int beats = 0;
    float prev = 1;
    for (int i = 0; i < 250; ++i) {  // 5 s: about five beats of 0.9 s
        f.e->runFrame();
        const Vec3 s = pulse->localScale();
        EXPECT_EQ(s.z, 1.0f);
        EXPECT_EQ(s.x, s.y);
        minX = std::min(minX, s.x), maxX = std::max(maxX, s.x);
        minY = std::min(minY, s.y), maxY = std::max(maxY, s.y);
        // Counts the arrival at the top, not the frames spent there, which is why the previous
        // scale is kept.
        if (s.x == 1.1f && prev != 1.1f) ++beats;
        prev = s.x;
    }
    EXPECT_EQ(minX, 1.0f);
    EXPECT_EQ(minY, 1.0f);
    EXPECT_EQ(maxX, 1.1f);
    EXPECT_EQ(maxY, 1.1f);
    // 5 s / 0.9 s is about 5.6, so five beats are complete and the top of a sixth may already be
    // reached.
    EXPECT_GE(beats, 5);
    EXPECT_LE(beats, 6);
    EXPECT_EQ(beat->startScaleX, 1.0f);
    EXPECT_EQ(beat->endScaleX, 1.1f);
}

TEST(HeartBeat, StandsStillAtTimeScaleZero) {
    Effects f;
    GameObject* pulse = f.obj("Pulse");
    test::runFrames(*f.e, 8);  // 0.16 s: growing
    const Vec3 held = pulse->localScale();
    // The freeze must catch the pulse in mid-growth; at either end a standstill could be part of
    // the beat.
    ASSERT_GT(held.x, 1.0f);
    ASSERT_LT(held.x, 1.1f);
    f.e->time().setTimeScale(0);
    test::runFrames(*f.e, 100);
    EXPECT_EQ(pulse->localScale(), held);
    f.e->time().setTimeScale(1);
    // Growth must go on from the held scale. A pulse begun again from 1 would still be below it
    // after three frames, as it took eight to get there.
    test::runFrames(*f.e, 3);
    EXPECT_GT(pulse->localScale().x, held.x);
}

TEST(HeartBeat, ForeignScaleChangeEndsThePulseForGood) {
    Effects f;
    GameObject* pulse = f.obj("Pulse");
    // Stops on the very frame of the top. The limit of 50 frames is 1 s, a little more than one
    // beat.
    for (int i = 0; i < 50 && pulse->localScale().x != 1.1f; ++i) f.e->runFrame();
    ASSERT_EQ(pulse->localScale().x, 1.1f);
    // Between the last grow step and the shrink test: the pulse finds the button
    // below its top and above its start, and stops.
    pulse->setLocalScale(Vec3(1.05f, 1.05f, 1));
    test::runFrames(*f.e, 200);
    EXPECT_EQ(pulse->localScale(), Vec3(1.05f, 1.05f, 1));
}

TEST(TextureScroller, TenUnitsAfterTwoSecondsAndStillAtTimeScaleZero) {
    Effects f;
    GameObject* o = f.obj("Scroller");
    auto* scroller = o->get<TextureScroller>();
    EXPECT_EQ(scroller->damper, 5.0f);
    // 100 frames of 0.02 s at 5 units a second give 10; the tolerance covers the rounding of the
    // summed steps.
    test::runFrames(*f.e, 100);
    EXPECT_NEAR(scroller->offset, 10.0f, 1e-4f);
    EXPECT_EQ(o->get<Renderer>()->material().textureOffset, Vec2(0, scroller->offset));
    const float held = scroller->offset;
    f.e->time().setTimeScale(0);
    test::runFrames(*f.e, 50);
    EXPECT_EQ(scroller->offset, held);
}

TEST(SfxPlayer, PlaysTheClipByIndexAndDoesNotRestartWhilePlaying) {
    Effects f;
    GameObject* o = f.obj("Sounds");
    auto* player = o->get<SfxPlayer>();
    AudioSource* source = o->get<AudioSource>();
    f.e->runFrame();
    player->playSfx(1);
    ASSERT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip, player->Sfx[1]);
    const int64_t started = source->startedAtUs;
    // Time has to move on before the second call, or a restart would carry the same start time and
    // go unnoticed.
    f.e->runFrame();
    player->playSfx(1);
    EXPECT_EQ(source->startedAtUs, started);
    // A call during playback is ignored, so the first clip must end before index 0 can start.
    for (int i = 0; i < 200 && source->isPlaying(); ++i) f.e->runFrame();
    player->playSfx(0);
    EXPECT_EQ(source->clip, player->Sfx[0]);
    EXPECT_GT(source->startedAtUs, started);
}

TEST(SfxPlayer, IndexOutsideTheListIsAWarningAndPlaysNothing) {
    Effects f;
    GameObject* o = f.obj("Sounds");
    f.e->runFrame();
    o->get<SfxPlayer>()->playSfx(2);
    EXPECT_FALSE(o->get<AudioSource>()->isPlaying());
    EXPECT_NE(f.e->log().captured().find("no clip at index 2"), std::string::npos);
}

}  // namespace
}  // namespace sh
