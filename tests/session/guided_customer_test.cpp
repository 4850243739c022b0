// The first-order guide's customer through the real game scene: while the guide
// shows, that customer is the only one, orders the session's product with the
// fewest ingredients and no side order, and its patience stands still; once the
// guide ends (Skip, or the order served) play goes on as usual from that moment.
// A store with "guideDone" sees none of it.
#include <gtest/gtest.h>

#include "customers/customer_controller.h"
#include "front_end/settings_keys.h"
#include "platform/input/input_script.h"
#include "session/first_order_guide.h"
#include "session/main_game_controller.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

using Ids = std::vector<int>;

// The game scene on a fresh store (the guide shows) or with "guideDone" set.
struct Diner {
    std::unique_ptr<Engine> e;
    std::optional<InputScript> script;
    std::vector<std::string> created;  // customers by name, in the order they came
    std::vector<long long> createdAt;  // the frame each came in

    Diner(uint64_t seed, bool guideDone, const std::vector<std::pair<std::string, int>>& stored = {}) {
        test::EngineOptions o;
        o.seed = seed;
        e = test::makeEngine(o);
        if (guideDone) e->settings().setInt(keys::kGuideDone, 1);
        for (const auto& [key, value] : stored) e->settings().setInt(key, value);
    }
    void play(const char* scriptFile = nullptr) {
        if (scriptFile) {
            script = InputScript::load(test::fixturePath(scriptFile));
            e->addInputFeedHook([this] { script->feed(*e, e->frameCount()); });
        }
        test::loadGameScene(*e, "Game-vx");
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            e->runFrame();
            for (GameObject* o : e->findAllWithTag("customer"))
                if (std::find(created.begin(), created.end(), o->name()) == created.end()) {
                    created.push_back(o->name());
                    createdAt.push_back(e->frameCount());
                }
        }
    }
    CustomerController* customer(size_t i) {
        GameObject* o = i < created.size() ? test::byName(*e, created[i]) : nullptr;
        return o ? o->get<CustomerController>() : nullptr;
    }
    FirstOrderGuide* guide() { return test::byName(*e, "FirstOrderGuide")->get<FirstOrderGuide>(); }
    void drag(Vec3 from, Vec3 to) {
        test::touchDown(*e, from.x, from.y);
        run(2);
        test::touchMove(*e, (from.x + to.x) / 2, (from.y + to.y) / 2);
        run(1);
        test::touchMove(*e, to.x, to.y);
        run(2);
        test::touchUp(*e);
        run(30);
    }
    Vec3 at(const char* name) { return test::byName(*e, name)->position(); }
};

// Seed 3: without the guide the first customer wants a Salad Burger and a coffee, and two
// more customers come within the minute.
TEST(GuidedCustomer, WaitsAloneForTheSimplestProductWithoutASideUntilSkipThenPlayGoesOnAsUsual) {
    {
        Diner plain(3, true);
        plain.play();
        plain.run(3000);
        ASSERT_GE(plain.created.size(), 3u);
        EXPECT_NE(test::timesInLog(*plain.e, "would like a Salad Burger"), 0);
        EXPECT_NE(test::timesInLog(*plain.e, "also likes a Coffee"), 0);
    }
    Diner d(3, false);
    d.play();
    d.run(3000);  // a minute: the new player takes their time
    ASSERT_EQ(d.created.size(), 1u) << "no other customer while the guide shows";
    CustomerController* c = d.customer(0);
    ASSERT_NE(c, nullptr) << "the guided customer walked out";
    EXPECT_TRUE(c->isOnSeat);
    EXPECT_FALSE(c->isLeaving);
    EXPECT_EQ(c->productIngredientsIDs, (Ids{1, 2, 8})) << "the Plain Burger: the fewest ingredients on the menu";
    EXPECT_EQ(c->customerSideReq, -1);
    EXPECT_EQ(test::linesLogged(*d.e, c->customerName + " would like a Plain Burger and can wait for 30 seconds"), 1);
    EXPECT_EQ(test::timesInLog(*d.e, "also likes"), 0);
    EXPECT_EQ(c->currentCustomerPatience, c->customerPatience) << "its patience stood still";
    EXPECT_EQ(c->moodIndex, 0);

    // Skip: from that frame on its patience runs and customers come as they always do (the
    // spawner's 11 s have long passed, so the next one comes at once).
    test::tapObject(*d.e, test::byName(*d.e, "Guide-Skip"));
    ASSERT_TRUE(d.guide()->isDone);
    d.run(50);
    EXPECT_EQ(d.created.size(), 2u);
    EXPECT_NEAR(c->currentCustomerPatience, c->customerPatience - 1.0f, 0.05f);
    d.run(50 * 30);
    EXPECT_TRUE(c->isLeaving) << "its patience ran out as any customer's";
}

TEST(GuidedCustomer, AServedOrderEndsTheHoldAndTheNextCustomerComesWhenItWouldHaveWithoutTheGuide) {
    // Seed 11's first customer wants the Plain Burger anyway; the script serves it.
    Diner plain(11, true);
    plain.play("scripts/plain_burger_seed11.txt");
    plain.run(1200);
    Diner d(11, false);
    d.play("scripts/plain_burger_seed11.txt");
    d.run(1200);
    EXPECT_TRUE(d.guide()->isDone);
    EXPECT_EQ(test::linesLogged(*d.e, "Order is correct."), 1);
    ASSERT_GE(d.created.size(), 2u);
    EXPECT_EQ(d.createdAt, plain.createdAt);
    EXPECT_EQ(d.e->log().captured(), plain.e->log().captured()) << "the same game once the guide has ended";
}

TEST(GuidedCustomer, InACareerLevelItOrdersTheLevelsProductWithTheFewestIngredients) {
    // Products 4 (five ingredients), 5 and 3 (four each): the first of the fewest is 5.
    Diner d(3, false,
            {{keys::kAvailableProducts, 3},
             {keys::careerProduct(0), 4},
             {keys::careerProduct(1), 5},
             {keys::careerProduct(2), 3},
             {keys::kCareerAvailableTime, 300},
             {keys::kCareerGoalBallance, 500}});
    d.e->settings().setString(keys::kGameMode, keys::kModeCareer);
    d.play();
    d.run(600);
    ASSERT_EQ(d.created.size(), 1u);
    EXPECT_EQ(d.customer(0)->productIngredientsIDs, (Ids{1, 2, 6, 8}));
    EXPECT_EQ(d.customer(0)->customerSideReq, -1);
}

TEST(GuidedCustomer, AWrongOrderSendsItAwayAndTheGuideSaysSoWhileTheNextGuidedOneComes) {
    Diner d(3, false);
    d.play();
    d.run(600);
    ASSERT_EQ(d.created.size(), 1u);
    CustomerController* first = d.customer(0);
    ASSERT_TRUE(first->isOnSeat);
    d.drag(d.at("Dispenser-TopBun"), d.at("ServerPlate"));
    d.drag(d.at("ServerPlate"), first->gameObject().position());
    EXPECT_EQ(test::linesLogged(*d.e, "Order is not correct."), 1);
    d.run(20);
    EXPECT_EQ(d.guide()->step, "Wrong order! Another customer is on the way");
    EXPECT_EQ(d.created.size(), 1u) << "none while the first walks out";
    d.run(600);
    ASSERT_EQ(d.created.size(), 2u);
    CustomerController* next = d.customer(1);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->productIngredientsIDs, (Ids{1, 2, 8}));
    EXPECT_EQ(next->customerSideReq, -1);
    d.run(1500);
    EXPECT_EQ(next->currentCustomerPatience, next->customerPatience);
    EXPECT_EQ(d.created.size(), 2u);
    EXPECT_EQ(d.guide()->pointedAt, "Dispenser-BottomBun");
}

}  // namespace
}  // namespace sh
