// The goal card of a career level: it says the level's goal during the two
// seconds before the first customer, takes no touch and stops no clock; free
// play shows none.
#include <gtest/gtest.h>

#include "front_end/settings_keys.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "session/goal_card.h"
#include "session/main_game_controller.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// The career values are stored before the scene loads so that the level starts with them; one
// available product goes with the single careerProduct(0) entry.
std::unique_ptr<Engine> openLevel(bool career) {
    auto e = test::makeEngine();
    SettingsStore& s = e->settings();
    // Keeps the first-order guide, which a fresh store would show, out of these tests.
    s.setInt(keys::kGuideDone, 1);
    if (career) {
        s.setString(keys::kGameMode, keys::kModeCareer);
        s.setInt(keys::kCareerLevelId, 3);
        s.setInt(keys::kCareerGoalBallance, 80);
        s.setInt(keys::kCareerAvailableTime, 120);
        s.setInt(keys::kAvailableProducts, 1);
        s.setInt(keys::careerProduct(0), 1);
    }
    test::loadGameScene(*e, "Game-vx");
    return e;
}

// The holder is used unchecked, so it must be in the scene in free play too, where the card exists
// but stays inactive.
GameObject* card(Engine& e) { return test::byName(e, "GoalCardHolder")->findChild("GoalCard"); }
int customers(Engine& e) { return static_cast<int>(e.findAllWithTag("customer").size()); }

TEST(GoalCard, SaysTheLevelsGoalUntilTheFirstCustomerComes) {
    auto e = openLevel(true);
    e->runFrame();
    GameObject* c = card(*e);
    ASSERT_TRUE(c->activeInHierarchy());
    EXPECT_EQ(c->findChild("GoalCardText")->get<TextMesh>()->text, "Level 3: earn $80 in 2:00");
    test::runFrames(*e, 98);  // 1.98 s
    EXPECT_TRUE(c->activeInHierarchy());
    EXPECT_EQ(customers(*e), 0);
    // A frame is 0.02 s: frame 100 reaches 2 s and permits a customer, and frame 101 (1 + 98 + 2)
    // spawns it.
    test::runFrames(*e, 2);  // 2 s: the first customer comes, the card goes
    EXPECT_FALSE(c->activeInHierarchy());
    EXPECT_EQ(customers(*e), 1);
}

TEST(GoalCard, TakesNoTouchAndStopsNoClock) {
    auto e = openLevel(true);
    e->runFrame();
    GameObject* c = card(*e);
    std::vector<GameObject*> all{c};
    // Walks the card's whole subtree by index, since push_back may reallocate the vector and would
    // invalidate iterators.
    for (size_t i = 0; i < all.size(); ++i)
        for (const ObjRef& ch : all[i]->children()) all.push_back(ch.get());
    for (GameObject* o : all) {
        EXPECT_EQ(o->get<Collider>(), nullptr) << o->name();
        EXPECT_EQ(o->get<UiElement>(), nullptr) << o->name();
    }
    const Vec2 at = test::screenOf(*e, c);
    EXPECT_FALSE(e->physics().blocked(at));
    const int clockBefore = MainGameController::gameTime;
    // 60 frames are 1.2 s, enough for the integer clock to drop, while the total of 61 (1.22 s)
    // stays short of the 2 s at which the card goes.
    test::runFrames(*e, 60);
    EXPECT_TRUE(c->activeInHierarchy());
    EXPECT_LT(MainGameController::gameTime, clockBefore) << "the clock runs under the card";
    // The finger is never lifted: the touch down alone must produce the item.
    test::touchDown(*e, -6.5f, -4.6f);  // the kitchen takes touches meanwhile
    e->runFrame();
    EXPECT_NE(e->findWithTag("deliveryQueueItem"), nullptr);
}

TEST(GoalCard, FreePlayShowsNone) {
    auto e = openLevel(false);
    // 150 frames are 3 s, past the card's 2 s; checking after each one catches even a brief
    // showing.
    for (int i = 0; i < 150; ++i) {
        e->runFrame();
        ASSERT_FALSE(card(*e)->activeInHierarchy()) << "frame " << i + 1;
    }
}

TEST(GoalCard, WritesTheTimeAsMinutesAndTwoDigitSeconds) {
    // Opened only for its texts; the numbers come from the cases, not from the stored level.
    auto e = openLevel(true);
    struct Case {
        int level, goal, seconds;
        const char* text;
    };
    // 65 s gives 1 minute and 5 seconds, padded to 1:05; 59 s keeps a zero minute, and 605 s needs
    // two minute digits.
    for (const Case& c :
         {Case{3, 80, 120, "Level 3: earn $80 in 2:00"}, Case{1, 50, 65, "Level 1: earn $50 in 1:05"},
          Case{12, 1500, 300, "Level 12: earn $1500 in 5:00"}, Case{2, 100, 59, "Level 2: earn $100 in 0:59"},
          Case{30, 900, 605, "Level 30: earn $900 in 10:05"}})
        EXPECT_EQ(GoalCard::goalText(e->texts(), c.level, c.goal, c.seconds), c.text);
}

}  // namespace
}  // namespace sh
