// The career map turns its pages by a sideways swipe as well as by the arrows;
// the lift that ends a swipe turns the page and taps nothing under it.
#include <gtest/gtest.h>

#include "front_end/career_map_manager.h"
#include "front_end/settings_keys.h"
#include "platform/settings/settings_store.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

struct Map {
    std::unique_ptr<Engine> e;
    Map() : e(test::makeEngine()) {
        e->settings().setInt(keys::kUserLevelAdvance, 30);  // every level open
        test::loadGameScene(*e, "LevelSelection-vx");
        test::runFrames(*e, 2);
    }
    CareerMapManager* map() { return test::byName(*e, "CareerMap")->get<CareerMapManager>(); }
    // A finger that goes down at `from` (screen pixels), slides by `by` and lifts there.
    void swipe(Vec2 from, Vec2 by) {
        e->input().push({InputEvent::Type::TouchDown, from});
        e->runFrame();
        e->input().push({InputEvent::Type::TouchMove, from + by * 0.5f});
        e->runFrame();
        e->input().push({InputEvent::Type::TouchMove, from + by});
        e->runFrame();
        e->input().push({InputEvent::Type::TouchUp, from + by});
        e->runFrame();
    }
    Vec2 levelAt(int id) { return test::screenOf(*e, test::byName(*e, "Level" + std::to_string(id))); }
};

TEST(CareerSwipe, ASwipeLeftShowsTheNextPageAndTapsNothing) {
    Map m;
    const Vec2 start = m.levelAt(2);
    m.swipe(start, Vec2(-300, 0));  // lifts over another level of the page
    EXPECT_EQ(m.map()->currentHolderIndex, 2);
    test::runFrames(*m.e, 30);  // the slide's 0.4 s
    EXPECT_EQ(m.map()->masterHolderX, -m.map()->transitionAmount);
    EXPECT_TRUE(m.map()->canTap);
    EXPECT_FALSE(m.e->settings().has(keys::kCareerLevelId)) << "no level started";
    EXPECT_EQ(test::linesLogged(*m.e, "Level1"), 0);
    EXPECT_EQ(test::linesLogged(*m.e, "Level2"), 0);
    m.swipe(start, Vec2(300, 0));
    EXPECT_EQ(m.map()->currentHolderIndex, 1) << "a swipe right goes back";
}

TEST(CareerSwipe, NoPageBeforeTheFirst) {
    Map m;
    m.swipe(m.levelAt(5), Vec2(300, 0));
    EXPECT_EQ(m.map()->currentHolderIndex, 1);
    EXPECT_TRUE(m.map()->canTap);
    EXPECT_FALSE(m.e->settings().has(keys::kCareerLevelId)) << "the lift taps nothing";
}

TEST(CareerSwipe, AMoveUpOrDownOrAWaverIsNoSwipeItsLiftTaps) {
    struct Case {
        int from;
        Vec2 by;
        int tapped;  // the level under the lift
    };
    for (const Case& c : {Case{5, Vec2(0, -200), 10}, Case{3, Vec2(-12, 0), 3}, Case{8, Vec2(-60, 200), 3}}) {
        Map m;
        const Vec2 from = m.levelAt(c.from);
        m.swipe(from, c.by);
        EXPECT_EQ(m.map()->currentHolderIndex, 1) << c.from;
        EXPECT_EQ(m.e->settings().getInt(keys::kCareerLevelId), c.tapped) << c.from;
    }
}

TEST(CareerSwipe, SwipesAreIgnoredDuringASlideAsArrowTapsAre) {
    Map m;
    const Vec2 start = m.levelAt(4);
    m.swipe(start, Vec2(-300, 0));
    ASSERT_FALSE(m.map()->canTap);
    m.swipe(start, Vec2(-300, 0));  // 4 frames into a 20-frame slide
    test::runFrames(*m.e, 30);
    EXPECT_EQ(m.map()->currentHolderIndex, 2);
}

}  // namespace
}  // namespace sh
