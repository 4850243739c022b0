// The career map ("LevelSelection-vx") through the real scene: taps taken when
// the finger lifts, open, locked and pulsing levels, the opening page, the
// arrows and the hand-over of a level's parameters to the game scene.
#include <algorithm>

#include <gtest/gtest.h>

#include "effects/heart_beat_animation_effect.h"
#include "front_end/career_level_setup.h"
#include "front_end/career_map_manager.h"
#include "front_end/career_results.h"
#include "front_end/settings_keys.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/ui.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// Opens the map at a chosen progress and steps the engine frame by frame, so that slides, button
// animations and waits can be checked by counting frames, at 0.02 s each unless a test sets
// another step. Input goes in as simulated touches; the effect is read back from CareerMapManager,
// the scene's objects, the settings store and the log, where a picked object leaves its name. The
// stored progress has to be in place before the scene loads, because loading is what opens levels
// and picks the page. The progress the manager holds is static and outlives an engine, so the
// constructor spoils it first to prove that loading replaces it.
struct Map {
    std::unique_ptr<Engine> e;
    explicit Map(std::optional<int> advance, test::EngineOptions o = {}) : e(test::makeEngine(o)) {
        CareerMapManager::userLevelAdvance = 99;  // a stale value from an earlier visit
        // Without a value the key stays absent, which is a separate case from a stored 0; a player
        // who has won nothing may have either.
        if (advance) e->settings().setInt(keys::kUserLevelAdvance, *advance);
        test::loadGameScene(*e, "LevelSelection-vx");
    }
    GameObject* obj(const std::string& name) {
        GameObject* o = test::byName(*e, name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    // Looked up again on each call, so no pointer is kept that a scene change would leave
    // dangling. It works only while the map is the active scene.
    CareerMapManager* map() { return obj("CareerMap")->get<CareerMapManager>(); }
    AudioSource* sfx() { return obj("CareerMap")->get<AudioSource>(); }
    GameObject* level(int id) { return obj("Level" + std::to_string(id)); }
    // How many log lines read exactly `line`.
    int logged(const std::string& line) { return test::linesLogged(*e, line); }
    void tap(const std::string& name) { test::tapObject(*e, obj(name)); }
    // Frames until the sounds of earlier taps have ended.
    void quiet() {
        // A test that expects silence after a tap has to call this first, or the sound of an
        // earlier tap would still be playing. The 100 frames (2 s at the default step) keep the
        // loop from running on.
        for (int i = 0; i < 100 && sfx()->isPlaying(); ++i) e->runFrame();
        ASSERT_FALSE(sfx()->isPlaying());
    }
};

TEST(CareerTap, TakenWhenTheFingerLiftsNotWhileHeld) {
    Map m(0);
    const Vec2 at = test::screenOf(*m.e, m.level(1));
    m.e->input().push({InputEvent::Type::TouchDown, at});
    test::runFrames(*m.e, 10);
    EXPECT_EQ(m.logged("Level1"), 0);
    EXPECT_TRUE(m.map()->canTap);
    EXPECT_FALSE(m.e->settings().has(keys::kCareerLevelId));
    // The lift is sent at the position of the touch, so the same object is under the finger both
    // times and the lift alone makes the difference.
    m.e->input().push({InputEvent::Type::TouchUp, at});
    m.e->runFrame();
    EXPECT_EQ(m.logged("Level1"), 1);
    EXPECT_FALSE(m.map()->canTap);
    EXPECT_EQ(m.e->settings().getInt(keys::kCareerLevelId), 1);
    EXPECT_EQ(m.map()->hitInfo.object, m.level(1));
}

TEST(CareerTap, EmptySpaceLockedLevelsAndOtherObjectsDoNothing) {
    Map m(0);
    // An object with a collider that the map has no action for: it can be picked and is logged,
    // but must change nothing else.
    GameObject* sign = m.e->createObject("Sign");
    sign->setPosition(Vec3(5, -4.6f, 0));
    sign->add<BoxCollider>();
    m.e->runFrame();
    // Comparing the size of the whole log catches a pick of any object, not just of the ones a
    // test would think to name.
    const size_t before = m.e->log().captured().size();
    test::touchDown(*m.e, 4.8f, -0.4f);  // between the rows
    m.e->runFrame();
    test::touchUp(*m.e);
    m.e->runFrame();
    test::tapObject(*m.e, m.level(2));  // locked: the ray passes through
    EXPECT_EQ(m.e->log().captured().size(), before);
    test::tapObject(*m.e, sign);
    EXPECT_EQ(m.logged("Sign"), 1) << "every object under the finger is logged";
    // 60 frames are 1.2 s, longer than the 0.25 s before a level starts and the 1 s before the
    // back button leaves, so a wrongly started change of scene would show by now.
    test::runFrames(*m.e, 60);
    EXPECT_TRUE(m.map()->canTap);
    EXPECT_EQ(m.map()->currentHolderIndex, 1);
    EXPECT_FALSE(m.sfx()->isPlaying());
    EXPECT_FALSE(m.e->settings().has(keys::kGameMode));
    EXPECT_EQ(m.e->scenes().activeName(), "LevelSelection-vx");
}

TEST(CareerTap, GrowAndShrinkTakeSevenFramesEachAtSixtyFramesPerSecond) {
    test::EngineOptions o;
    // About 1/60 s. At speed 9 the animation advances by 0.15 a frame: six frames give 0.9, the
    // seventh passes 1, hence seven frames each way.
    o.fixedStepUs = 16667;
    Map m(0, o);
    GameObject* back = m.obj("BackButton");
    const Vec3 start = back->localScale();
    ASSERT_EQ(m.map()->buttonAnimationSpeed, 9.0f);
    const Vec2 at = test::screenOf(*m.e, back);
    m.e->input().push({InputEvent::Type::TouchDown, at});
    m.e->runFrame();
    // Only queued here; the first frame of the loop handles it. So seen[0] is already the first
    // step of the growth, and an index in seen is one less than the number of frames.
    m.e->input().push({InputEvent::Type::TouchUp, at});
    std::vector<Vec3> seen;
    for (int i = 0; i < 20; ++i) {
        m.e->runFrame();
        seen.push_back(back->localScale());
    }
    const Vec3 top = start * 1.1f;
    // Exact comparison is intended: both halves of the animation must land on their end value, not
    // near it. If x is not found the result is seen.size(), which fails the frame counts below.
    auto firstAt = [&](float x, size_t from) {
        for (size_t i = from; i < seen.size(); ++i)
            if (seen[i].x == x) return i;
        return seen.size();
    };
    const size_t grown = firstAt(top.x, 0), back1 = firstAt(start.x, grown);
    EXPECT_EQ(grown + 1, 7u) << "frames to reach 1.1 times the size";
    EXPECT_EQ(back1 - grown, 7u) << "frames back to the size";
    EXPECT_EQ(seen[grown].y, top.y);
    // The button grows in x and y only, so top.z is not a value it should reach.
    for (const Vec3& s : seen) EXPECT_EQ(s.z, start.z);
    for (size_t i = 1; i <= grown; ++i) EXPECT_GT(seen[i].x, seen[i - 1].x);
    EXPECT_EQ(seen.back(), start);
}

TEST(CareerTap, TwoQuickTapsOverlapTheSecondStartsFromThePartlyGrownScale) {
    Map m(0);
    GameObject* back = m.obj("BackButton");
    const float start = back->localScale().x;
    test::tapObject(*m.e, back);
    const Vec2 at = test::screenOf(*m.e, back);
    m.e->input().push({InputEvent::Type::TouchDown, at});
    m.e->runFrame();
    const float partly = back->localScale().x;  // where the second animation starts
    // The second tap must fall inside the first animation. At either end of the range there would
    // be no overlap, and the checks below would prove nothing about it.
    ASSERT_GT(partly, start);
    ASSERT_LT(partly, start * 1.1f);
    m.e->input().push({InputEvent::Type::TouchUp, at});
    float peak = 0;
    for (int i = 0; i < 30; ++i) {
        m.e->runFrame();
        peak = std::max(peak, back->localScale().x);
    }
    EXPECT_EQ(m.logged("BackButton"), 2);
    // With a starting scale of 1 and a partly grown one of 1.05, the peak is 1.155 and not 1.1:
    // the growth is relative to the scale found at the tap.
    EXPECT_EQ(peak, eased(partly, partly * 1.1f, 2.0f)) << "the second grows to 1.1 times the partly grown scale";
    // The first one, shrinking, moves the button under the second, which then ends
    // without shrinking; the first brings it back to its own starting scale.
    EXPECT_EQ(back->localScale().x, start);
}

TEST(CareerLevels, FreshProgressOpensOnlyLevelOneAndItPulses) {
    for (std::optional<int> advance : {std::optional<int>(), std::optional<int>(0)}) {
        Map m(advance);
        EXPECT_EQ(CareerMapManager::userLevelAdvance, 0);
        for (int id = 1; id <= 30; ++id) {
            GameObject* b = m.level(id);
            const bool open = id == 1;
            EXPECT_EQ(b->get<BoxCollider>()->enabled(), open) << id;
            EXPECT_EQ(b->get<CareerLevelSetup>()->label.component()->text, open ? "1" : "") << id;
            EXPECT_EQ(b->get<Renderer>()->material().color, open ? (Color{1, 1, 1, 1}) : (Color{1, 1, 1, 0.5f})) << id;
            EXPECT_EQ(b->get<HeartBeatAnimationEffect>()->enabled(), open) << id;
        }
        // Also the reference for level 2 below, which relies on both buttons having the same size
        // in the scene. It is read before any frame has run, so the beat has not moved it yet.
        const float start = m.level(1)->localScale().x;
        test::runFrames(*m.e, 20);
        EXPECT_GT(m.level(1)->localScale().x, start) << "the next level beats";
        EXPECT_EQ(m.level(2)->localScale().x, start);
    }
}

TEST(CareerLevels, OpenLevelsShowTheirIdAndOnlyTheNextOnePulses) {
    Map m(12);
    for (int id = 1; id <= 30; ++id) {
        GameObject* b = m.level(id);
        // Twelve levels won open one more, the thirteenth. A locked level has its collider off,
        // which is what keeps it out of reach of the pick.
        EXPECT_EQ(b->get<BoxCollider>()->enabled(), id <= 13) << id;
        EXPECT_EQ(b->get<CareerLevelSetup>()->label.component()->text, id <= 13 ? std::to_string(id) : "");
        EXPECT_EQ(b->get<HeartBeatAnimationEffect>()->enabled(), id == 13) << id;
    }
}

TEST(CareerPages, OpeningPageFollowsTheProgress) {
    struct Case {
        int advance, page;
    };
    // Pairs of stored progress and expected page, with both sides of each change: 10 still opens
    // page 1 and 11 page 2, 20 still page 2 and 21 page 3. Progress of 24, 30 or below zero opens
    // page 1.
    const Case cases[] = {{0, 1}, {10, 1}, {11, 2}, {20, 2}, {21, 3}, {23, 3}, {24, 1}, {-3, 1}, {30, 1}};
    for (const Case& c : cases) {
        Map m(c.advance);
        test::runFrames(*m.e, 10);  // the opening slide lasts 0.1 s
        EXPECT_EQ(m.map()->currentHolderIndex, c.page) << c.advance;
        // Pages are 25 units apart, the width of a 20:9 view.
        const float x = -25.0f * static_cast<float>(c.page - 1);
        // The manager's own record of the holder's place and the real position must agree exactly;
        // page 3 gives -25 * 2 = -50 for both.
        EXPECT_EQ(m.map()->masterHolderX, x) << c.advance;
        EXPECT_EQ(m.obj("MapHolder")->position().x, x) << c.advance;
        EXPECT_TRUE(m.map()->canTap);
    }
}

TEST(CareerPages, ArrowsSlideOnePageAndAreIgnoredDuringASlideAndAtTheEnds) {
    Map m(0);
    m.tap("ArrowPrev");  // first page: nothing, not even a sound
    EXPECT_FALSE(m.sfx()->isPlaying());
    EXPECT_EQ(m.map()->currentHolderIndex, 1);
    EXPECT_TRUE(m.map()->canTap);

    m.tap("ArrowNext");
    EXPECT_TRUE(m.sfx()->isPlaying());
    EXPECT_EQ(m.map()->currentHolderIndex, 2);
    EXPECT_FALSE(m.map()->canTap);
    // The page number changes when the slide starts, not when it ends, so canTap is what keeps
    // these two taps from counting on from page 2.
    m.tap("ArrowNext");  // during the slide
    m.tap("ArrowPrev");
    EXPECT_EQ(m.map()->currentHolderIndex, 2);
    test::runFrames(*m.e, 25);  // 2.5 page units a second: 0.4 s
    EXPECT_TRUE(m.map()->canTap);
    EXPECT_EQ(m.map()->currentHolderIndex, 2);
    EXPECT_EQ(m.obj("MapHolder")->position().x, -25.0f);
    EXPECT_EQ(m.map()->masterHolderX, -25.0f);

    m.tap("ArrowNext");
    test::runFrames(*m.e, 25);
    EXPECT_EQ(m.map()->currentHolderIndex, 3);
    EXPECT_EQ(m.obj("MapHolder")->position().x, -50.0f);
    // The sound of the last slide may still be running, and the next check is for silence.
    m.quiet();
    m.tap("ArrowNext");  // last page: nothing, not even a sound
    EXPECT_FALSE(m.sfx()->isPlaying());
    EXPECT_EQ(m.map()->currentHolderIndex, 3);
    EXPECT_TRUE(m.map()->canTap);

    m.tap("ArrowPrev");
    EXPECT_TRUE(m.sfx()->isPlaying());
    test::runFrames(*m.e, 25);
    EXPECT_EQ(m.map()->currentHolderIndex, 2);
    EXPECT_EQ(m.obj("MapHolder")->position().x, -25.0f);
}

TEST(CareerPages, SlideEasesAndTakesWholeFrames) {
    Map m(0);
    m.tap("ArrowNext");
    std::vector<float> xs;
    for (int i = 0; i < 25; ++i) {
        // Stored before the frame runs. The tap has already made the first step, so xs[0] is at t
        // = 0.05, xs[18] at 0.95 and xs[19] at 1, the end of the slide.
        xs.push_back(m.obj("MapHolder")->position().x);
        m.e->runFrame();
    }
    // 0.02 s a frame at 2.5 units a second: t grows by 0.05 a frame, 20 steps to 1; the
    // pages are 25 units apart (a 20:9 view's width).
    EXPECT_EQ(xs[19], -25.0f);
    EXPECT_GT(xs[18], -25.0f);
    for (size_t i = 1; i < xs.size(); ++i) EXPECT_LE(xs[i], xs[i - 1]);
    EXPECT_LT(xs[9] - xs[10], xs[0] - xs[9]) << "fast in the middle, not at the start";
}

TEST(CareerBack, ThreeDBackButtonGoesToTheMenuAfterOneSecond) {
    Map m(0);
    m.tap("BackButton");
    // 45 frames are 0.9 s, just short of the wait; the 10 further down bring it to 1.1 s, just
    // past it.
    test::runFrames(*m.e, 45);
    EXPECT_EQ(m.e->scenes().activeName(), "LevelSelection-vx");
    EXPECT_TRUE(m.map()->canTap) << "taps stay allowed during the wait";
    test::runFrames(*m.e, 10);
    EXPECT_EQ(m.e->scenes().activeName(), "Menu-vx");
}

TEST(CareerBack, UiBackButtonStoresFreePlayAndGoesToTheModeSelection) {
    Map m(0);
    // Set to career first, so that finding free play afterwards proves the button wrote it.
    m.e->settings().setString(keys::kGameMode, keys::kModeCareer);
    m.tap("Btn-Modes");
    EXPECT_EQ(m.e->settings().getString(keys::kGameMode), keys::kModeFreeplay);
    EXPECT_EQ(m.e->scenes().activeName(), "mode");
    EXPECT_EQ(m.logged("Btn-Modes"), 0) << "the UI button takes the tap, not the pick";
}

TEST(CareerStart, LevelTapWritesEveryLevelKeyBeforeTheGameLoadsAndBlocksTaps) {
    Map m(5);
    SettingsStore& s = m.e->settings();
    // Level 1 has two products, at positions 0 and 1, so position 2 is the first one its tap must
    // leave alone.
    s.setInt(keys::careerProduct(2), 77);  // left from a level with more products
    // Copied: the button goes with its scene.
    const CareerLevel level = m.level(1)->get<CareerLevelSetup>()->level();
    const CareerLevel* one = &level;
    ASSERT_EQ(one->availableProducts.size(), 2u);
    m.tap("Level1");
    // Taken right after the tap, because the blocked taps below run frames of their own and those
    // count towards the wait too.
    const int64_t tapFrame = m.e->frameCount();
    m.tap("Level3");  // blocked: the visit takes no more taps
    m.tap("BackButton");
    EXPECT_EQ(m.logged("Level3"), 0);
    EXPECT_EQ(m.logged("BackButton"), 0);

    // A frame of 0 means nothing recorded yet. The -1 defaults tell a key that was not written
    // from a stored 0, which is a valid value for candy.
    struct Seen {
        int64_t frame = 0;
        std::string mode;
        int id = 0, prize = 0, goal = 0, time = 0, count = 0, p0 = 0, p1 = 0, p2 = 0, candy = -1;
        float twoStars = -1, threeStars = -1;
    } seen;
    // Reads the store just before the game scene loads, so the values are those the map left, not
    // ones the game may have changed. It records the first such load only.
    m.e->scenes().addBeforeLoadHook([&](const std::string& name) {
        if (name != "Game-vx" || seen.frame) return;
        // Filled by position: the values must stay in the order of the fields of Seen, or a number
        // lands silently in the wrong field.
        seen = {m.e->frameCount(),
                s.getString(keys::kGameMode),
                s.getInt(keys::kCareerLevelId),
                s.getInt(keys::kCareerPrize),
                s.getInt(keys::kCareerGoalBallance),
                s.getInt(keys::kCareerAvailableTime),
                s.getInt(keys::kAvailableProducts),
                s.getInt(keys::careerProduct(0)),
                s.getInt(keys::careerProduct(1)),
                s.getInt(keys::careerProduct(2)),
                s.has(keys::kCanUseCandy) ? s.getInt(keys::kCanUseCandy) : -1,
                s.has(keys::kCareerTwoStarTimeShare) ? s.getFloat(keys::kCareerTwoStarTimeShare) : -1,
                s.has(keys::kCareerThreeStarTimeShare) ? s.getFloat(keys::kCareerThreeStarTimeShare) : -1};
    });
    test::runFrames(*m.e, 20);
    ASSERT_EQ(m.e->scenes().activeName(), "Game-vx");
    EXPECT_EQ(seen.frame, tapFrame + 13) << "0.25 s after the tap at 0.02 s a frame";
    EXPECT_EQ(seen.mode, keys::kModeCareer);
    EXPECT_EQ(seen.id, one->levelID);
    EXPECT_EQ(seen.prize, one->levelPrize);
    EXPECT_EQ(seen.goal, one->careerGoalBallance);
    EXPECT_EQ(seen.time, one->careerAvailableTime);
    EXPECT_EQ(seen.count, 2);
    EXPECT_EQ(seen.p0, one->availableProducts[0]);
    EXPECT_EQ(seen.p1, one->availableProducts[1]);
    EXPECT_EQ(seen.p2, 77) << "positions beyond the list keep their old values";
    EXPECT_EQ(seen.candy, one->canUseCandy ? 1 : 0);
    EXPECT_EQ(seen.twoStars, one->twoStarTimeShare);
    EXPECT_EQ(seen.threeStars, one->threeStarTimeShare);
}

TEST(CareerStart, CandyIsStoredAsOneOrZero) {
    for (int id : {29, 30}) {
        // A new map for each level, because a level tap blocks all later taps of the visit.
        // Progress 29 is the least that opens level 30.
        Map v(29);
        const bool candy = v.level(id)->get<CareerLevelSetup>()->canUseCandy;
        v.tap("Level" + std::to_string(id));
        EXPECT_EQ(v.e->settings().getInt(keys::kCanUseCandy), candy ? 1 : 0) << id;
        EXPECT_EQ(v.e->settings().getInt(keys::kAvailableProducts), 8) << id;
        // Both levels offer all eight products in order, so position i holds product i + 1.
        for (int i = 0; i < 8; ++i) EXPECT_EQ(v.e->settings().getInt(keys::careerProduct(i)), i + 1) << id;
    }
}

}  // namespace
}  // namespace sh

namespace sh {
namespace {

TEST(CareerResultsOnTheMap, OpenLevelsShowNumberAndStoredStarsLockedOnesThePadlockOnly) {
    test::EngineOptions o;
    auto e = test::makeEngine(o);
    // Map is not used here: its constructor loads the scene, and the stored results have to be
    // there before that.
    e->settings().setInt(keys::kUserLevelAdvance, 3);
    e->settings().setInt(keys::careerBest(1), 300);
    e->settings().setInt(keys::careerStars(1), 3);
    e->settings().setInt(keys::careerBest(2), 260);
    e->settings().setInt(keys::careerStars(2), 1);
    test::loadGameScene(*e, "LevelSelection-vx");
    e->runFrame();
    struct Case {
        int id;
        std::string label, stars;
    };
    // With three levels won, level 3 has no stored stars and level 4 is open but not won; both
    // show the text for no stars. Levels 5 and 30 are locked, and their text is empty, which is
    // not the same as starText(0).
    const Case cases[] = {{1, "1", starText(3)}, {2, "2", starText(1)}, {3, "3", starText(0)},
                          {4, "4", starText(0)}, {5, "", ""},           {30, "", ""}};
    for (const Case& c : cases) {
        auto* level = test::byName(*e, "Level" + std::to_string(c.id))->get<CareerLevelSetup>();
        EXPECT_EQ(level->label.component()->text, c.label) << c.id;
        EXPECT_EQ(level->starsLabel.component()->text, c.stars) << c.id;
    }
}

TEST(CareerResultsOnTheMap, ATapOnALockedLevelShakesItAndSaysWhichLevelOpensIt) {
    Map m(2);
    GameObject* locked = m.level(5);
    const Vec3 rest = locked->localPosition();
    TextMesh* message = m.obj("MapMessage")->get<TextMesh>();
    EXPECT_EQ(message->text, "");
    test::tapObject(*m.e, locked);
    // The level to win is the one just before the locked one, not the player's next: with two
    // levels won level 3 is next, yet level 5 names level 4.
    EXPECT_EQ(message->text, "Win level 4 to open level 5");
    m.e->runFrame();
    EXPECT_NE(locked->localPosition().x, rest.x) << "it shakes";
    EXPECT_EQ(locked->localPosition().y, rest.y);
    // The button is off its place at this moment. If the second shake took that as its resting
    // place, the button would end up shifted, which the check after 40 frames would catch.
    test::tapObject(*m.e, locked);  // a second tap during the shake
    test::runFrames(*m.e, 40);
    EXPECT_EQ(locked->localPosition(), rest) << "back where it was";
    EXPECT_TRUE(m.map()->canTap);
    EXPECT_FALSE(m.e->settings().has(keys::kCareerLevelId)) << "a locked level starts nothing";
    EXPECT_FALSE(m.sfx()->isPlaying());
    test::runFrames(*m.e, 130);
    EXPECT_EQ(message->text, "") << "the message goes after a while";
    // An open level is not explained, it starts.
    test::tapObject(*m.e, m.level(3));
    EXPECT_EQ(message->text, "");
    EXPECT_EQ(m.e->settings().getInt(keys::kCareerLevelId), 3);
}

TEST(CareerResultsOnTheMap, ADotPerPageMarksThePageShownAndModesSitsClearOfTheBanner) {
    Map m(12);  // opens on page 2
    // Turns the three dots into a string, one character per page with a star where the lit
    // material is used, so one comparison also shows that no second dot is lit.
    auto looks = [&] {
        std::string s;
        for (int i = 1; i <= 3; ++i)
            s += m.obj("Dot" + std::to_string(i))->get<Renderer>()->sharedMaterial->name == "dot_on" ? "*" : ".";
        return s;
    };
    test::runFrames(*m.e, 10);
    EXPECT_EQ(looks(), ".*.");
    test::tapObject(*m.e, m.obj("ArrowNext"));
    test::runFrames(*m.e, 30);
    EXPECT_EQ(looks(), "..*");
    // The banner strip runs along the bottom (at most 135 canvas units high): Modes stays above it.
    const Vec4 r = m.obj("Btn-Modes")->get<UiButton>()->screenRect();
    // The button's rectangle is in screen units, so the banner's height is scaled to match: at a
    // scale of 2 the lower edge has to lie above 270.
    EXPECT_GT(r.y, 135.0f * m.e->ui().scale());
}

}  // namespace
}  // namespace sh
