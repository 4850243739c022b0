// The core runtime through the real engine: the frame order, routines and
// their waits, destroy and handles, tag lookups, re-parenting and randomness.
#include <gtest/gtest.h>

#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// Shared by the tests in this file and not emptied between them, so a test that reads it has to
// clear it first.
std::vector<std::string> trace;
// Puts the frame number in front, so an entry such as "2:update" fixes both the order and the
// frame of a step.
void note(Engine& e, const std::string& what) { trace.push_back(std::to_string(e.frameCount()) + ":" + what); }

class Starter;
class Late : public Component {
    SH_COMPONENT(Late)
public:
    ObjRef source;  // the object whose Starter wrote the value
    void start() override { note(engine(), "late.start"); }
    // Defined further down, because it reads a field of Starter, which is only declared at this
    // point.
    void lateUpdate() override;
};

class Starter : public Component {
    SH_COMPONENT(Starter)
public:
    int written = 0;
    bool spawned = false;
    // The part before co_await runs inside startRoutine, and the rest runs one frame later. The
    // value written there lets Late show that routines resume before the late step.
    Routine work() {
        note(engine(), "routine first part");
        co_await nextFrame();
        written = 7;
        note(engine(), "routine resumed");
    }
    void start() override { note(engine(), "starter.start"); }
    void update() override {
        note(engine(), "update");
        if (engine().frameCount() == 1) {
            startRoutine(work());
            note(engine(), "after start");
        }
        if (engine().frameCount() == 2 && !spawned) {
            spawned = true;
            GameObject* o = engine().createObject("late");
            // Can be set after add because start and lateUpdate of the new component run no
            // earlier than the next frame.
            o->add<Late>()->source = gameObject().ref();
            note(engine(), "created late");
        }
    }
    void onDisable() override { note(engine(), "starter.disable"); }
};

void Late::lateUpdate() {
    // The handle gives null once its object is gone, and then nothing is noted.
    if (GameObject* o = source.get()) note(engine(), "late sees " + std::to_string(o->get<Starter>()->written));
}

class Waiter : public Component {
    SH_COMPONENT(Waiter)
public:
    std::vector<int64_t> frameResumes;
    std::vector<int64_t> secondsResumes;
    bool finished = false;
    // Never returns by itself, so the routine ends only when the engine drops it. The tests use
    // this to see when that happens.
    Routine frames() {
        for (;;) {
            co_await nextFrame();
            frameResumes.push_back(engine().frameCount());
        }
    }
    // Notes the frame in which the wait ended. finished stays false until then, also while game
    // time stands still.
    Routine wait(float s) {
        co_await seconds(s);
        secondsResumes.push_back(engine().frameCount());
        finished = true;
    }
};

TEST(Runtime, FrameOrderRoutinesAndLateSteps) {
    trace.clear();
    auto e = test::makeEngine();
    GameObject* o = e->createObject("starter");
    o->add<Starter>();
    test::runFrames(*e, 3);
    // In frame 2 the routine resumes after the update that created the new object, and that object
    // adds no entry yet. In frame 3 its start comes before the other object's update, and its late
    // step after that update reads the 7 written in frame 2.
    const std::vector<std::string> expected = {
        "1:starter.start", "1:update",       "1:routine first part", "1:after start",  // first part inside the call
        "2:update",        "2:created late", "2:routine resumed",  // created mid-frame: no steps yet
        "3:late.start",    "3:update",       "3:late sees 7",      // starts in the next frame
    };
    EXPECT_EQ(trace, expected);
}

TEST(Runtime, FrameWaitsKeepRunningAtTimeScaleZeroSecondsWaitsStandStill) {
    auto e = test::makeEngine();
    GameObject* o = e->createObject("w");
    Waiter* w = o->add<Waiter>();
    e->runFrame();  // frame 1
    // Started between frames, after frame 1, so the first resume falls in frame 2.
    w->startRoutine(w->frames());
    w->startRoutine(w->wait(0.1f));  // due at 0.02 + 0.1 = 0.12 s, frame 6
    e->runFrame();                   // frame 2
    e->time().setTimeScale(0);
    test::runFrames(*e, 10);  // frames 3..12 frozen
    // One resume in frame 2 and ten in the frozen frames 3 to 12. The time check below stays at
    // two steps of 0.02 s.
    EXPECT_EQ(w->frameResumes.size(), 11u);
    EXPECT_EQ(w->frameResumes.front(), 2);
    EXPECT_FALSE(w->finished);
    EXPECT_FLOAT_EQ(e->time().time(), 0.04f);
    e->time().setTimeScale(1);
    test::runFrames(*e, 3);  // 0.06, 0.08, 0.10
    EXPECT_FALSE(w->finished);
    e->runFrame();  // 0.12
    ASSERT_TRUE(w->finished);
    // Without the freeze the wait would have ended in frame 6; the ten frozen frames move it to
    // frame 16.
    EXPECT_EQ(w->secondsResumes.front(), 16);
}

TEST(Runtime, GameTimeIsExactlyFramesTimesStep) {
    auto e = test::makeEngine();
    test::runFrames(*e, 150);
    // Counted in whole microseconds, 150 * 20000 = 3000000, so no rounding error builds up as it
    // would when adding 0.02f again and again.
    EXPECT_EQ(e->time().gameMicros(), 150 * 20000);
    EXPECT_FLOAT_EQ(e->time().time(), 3.0f);
}

TEST(Runtime, DestroyedObjectHandleMissingRoutinesEndDisabledRuns) {
    trace.clear();
    auto e = test::makeEngine();
    GameObject* o = e->createObject("victim");
    GameObject* child = e->createObject("child", o);
    Waiter* w = o->add<Waiter>();
    o->add<Starter>();
    e->runFrame();
    w->startRoutine(w->frames());
    ObjRef ref = o->ref(), childRef = child->ref();
    // In frame 2 the Starter's routine resumes and returns, which leaves the endless one as the
    // only routine counted below.
    e->runFrame();
    EXPECT_EQ(e->routineCount(), 1u);  // the waiter's (the starter's own has finished)
    e->destroy(o);
    EXPECT_TRUE(ref);  // deferred to the end of the frame
    // The destroy is carried out in this frame. It takes the child along and calls onDisable,
    // which is why the entry searched for below carries frame 3.
    e->runFrame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_NE(std::find(trace.begin(), trace.end(), "3:starter.disable"), trace.end());
    // A new object reuses the slot; the stale handle still reads as missing.
    GameObject* fresh = e->createObject("fresh");
    // Same index, yet the old handle stays empty: an index alone must not make a handle valid, or
    // it would now reach the new object.
    EXPECT_EQ(fresh->id().index, ref.id().index);
    EXPECT_FALSE(ref);
    e->runFrame();
    // The endless routine belonged to the destroyed object, so nothing may be left to resume.
    EXPECT_EQ(e->routineCount(), 0u);
}

TEST(Runtime, DeactivationEndsRoutinesDisablingTheComponentDoesNot) {
    auto e = test::makeEngine();
    GameObject* a = e->createObject("a");
    Waiter* wa = a->add<Waiter>();
    GameObject* b = e->createObject("b");
    Waiter* wb = b->add<Waiter>();
    e->runFrame();
    wa->startRoutine(wa->frames());
    wb->startRoutine(wb->frames());
    // Disables the component while its object stays active, the counterpart to the deactivated
    // object on the next line.
    wb->setEnabled(false);
    a->setActive(false);
    test::runFrames(*e, 3);
    a->setActive(true);
    test::runFrames(*e, 2);
    // The routine was ended before it could resume once, and switching the object on again does
    // not bring it back. The other one resumed in all 3 + 2 frames.
    EXPECT_TRUE(wa->frameResumes.empty());
    EXPECT_EQ(wb->frameResumes.size(), 5u);
}

TEST(Runtime, DelayedDestroyAndDelayedCall) {
    auto e = test::makeEngine();
    GameObject* o = e->createObject("timed");
    ObjRef ref = o->ref();
    // Given at time 0, so it falls due after five steps of 0.02 s: the object outlives frame 4 and
    // is gone after frame 5.
    e->destroy(o, 0.1f);
    test::runFrames(*e, 4);
    EXPECT_TRUE(ref);
    e->runFrame();  // 0.10 s
    EXPECT_FALSE(ref);
}

TEST(Runtime, TagLookupsInCreationOrderSkipInactive) {
    auto e = test::makeEngine();
    GameObject* a = e->createObject("a");
    GameObject* b = e->createObject("b");
    GameObject* c = e->createObject("c");
    // Tags are given in the order c, a, b, so a lookup that followed tagging order would return c
    // first instead of a.
    c->setTag("customer");
    a->setTag("customer");
    b->setTag("customer");
    EXPECT_EQ(e->findWithTag("customer"), a);
    a->setActive(false);
    EXPECT_EQ(e->findAllWithTag("customer"), (std::vector<GameObject*>{b, c}));
    GameObject* parent = e->createObject("p");
    GameObject* kid = e->createObject("kid", parent);
    kid->setTag("customer");
    parent->setActive(false);  // an inactive parent hides its children
    // These are b and c: a is still inactive, and kid is hidden by its parent although its own
    // flag was not changed.
    EXPECT_EQ(e->findAllWithTag("customer").size(), 2u);
    parent->setActive(true);
    EXPECT_EQ(e->findAllWithTag("customer").back(), kid);
    EXPECT_EQ(e->findWithTag("nobody"), nullptr);
}

TEST(Runtime, ReparentingKeepsWorldPositionRotationAndScale) {
    auto e = test::makeEngine();
    GameObject* bubble = e->createObject("bubble");
    bubble->setLocalPosition({2, 3, 0});
    bubble->setLocalScale({0.5f, 2, 1});
    bubble->setLocalEuler({0, 0, 90});
    GameObject* icon = e->createObject("icon");
    icon->setLocalPosition({1, 1, -0.5f});
    // Quarter turns keep the icon's axes in line with the bubble's. The bubble's uneven scale then
    // causes no shear, and a local position, rotation and scale can reproduce the world matrix.
    icon->setLocalEuler({90, 180, 0});
    icon->setLocalScale({0.18f, 0.1f, 0.13f});
    const Mat4 before = icon->worldMatrix();
    icon->setParent(bubble);
    const Mat4 after = icon->worldMatrix();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(before[c][r], after[c][r], 1e-4f) << c << "," << r;
    // Moving the parent from x = 2 to 3 must carry the icon from 1 to 2, which shows that it
    // really hangs on the bubble now.
    bubble->setLocalPosition({3, 3, 0});
    EXPECT_NEAR(icon->position().x, 2, 1e-4f);
}

TEST(Runtime, RandomRangesKeepTheirBounds) {
    Random r(42);
    // An empty range and a reversed one both return the first bound.
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(7, 3), 7);
    // Staying within the bounds is not enough, since a constant would do that too. Both 0 and 2
    // must turn up, while the upper bound 3 must not.
    bool sawLo = false, sawHi = false;
    for (int i = 0; i < 20000; ++i) {
        const int v = r.range(100, 10000);
        ASSERT_GE(v, 100);
        ASSERT_LT(v, 10000);
        const int small = r.range(0, 3);
        sawLo |= small == 0;
        sawHi |= small == 2;
        ASSERT_LT(small, 3);
        const float f = r.value();
        ASSERT_GE(f, 0.0f);
        // A fraction of exactly 1 is allowed, unlike the upper bound of the whole-number ranges.
        ASSERT_LE(f, 1.0f);
    }
    EXPECT_TRUE(sawLo && sawHi);
    // Equal seeds must give equal sequences.
    Random a(9), b(9);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.range(0, 1000), b.range(0, 1000));
}

TEST(Runtime, MathHelpers) {
    // Halves go to the even neighbour: 2.5 down to 2 and 3.5 up to 4. Rounding halves away from
    // zero would give 3 for the first.
    EXPECT_EQ(roundHalfEven(2.5f), 2);
    EXPECT_EQ(roundHalfEven(3.5f), 4);
    EXPECT_EQ(roundHalfEven(-2.5f), -2);
    EXPECT_EQ(formatFloat(30.0f), "30");
    EXPECT_EQ(formatFloat(12.5f), "12.5");
    EXPECT_EQ(formatFloat(0.1f), "0.1");
    // A position of 2 lies past the end and is clamped, so the result is the end value 0.8.
    EXPECT_FLOAT_EQ(smoothstep(0.7f, 0.8f, 2.0f), 0.8f);
    // Halfway along, the result is the middle of the two ends, (1 + 1.1) / 2 = 1.05.
    EXPECT_FLOAT_EQ(eased(1, 1.1f, 0.5f), 1.05f);
}

}  // namespace
SH_REGISTER_COMPONENT(Late);
SH_REGISTER_COMPONENT(Starter);
SH_REGISTER_COMPONENT(Waiter);
}  // namespace sh
