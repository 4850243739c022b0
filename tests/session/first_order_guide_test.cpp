// The first-order guide through the real game scene: what it points at on a
// fresh store, that it never blocks a pick or changes the game (the same
// scripted order plays alike with and without it), that it ends after the
// first served order and never returns, that Skip ends it, and that the
// menu's "How to play" shows it again.
#include <gtest/gtest.h>

#include "customers/customer_controller.h"
#include "front_end/settings_keys.h"
#include "kitchen/ingredients_controller.h"
#include "kitchen/tap_hand.h"
#include "platform/input/input_script.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "session/first_order_guide.h"
#include "session/main_game_controller.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// The game scene at seed 11, whose first customer sits at x = 6 and wants a Plain Burger.
struct Diner {
    std::unique_ptr<Engine> e;
    std::optional<InputScript> script;
    explicit Diner(bool guideDone, bool scripted = false, bool tapToMove = false, const char* language = "en") {
        test::EngineOptions o;
        o.seed = 11;
        e = test::makeEngine(o);
        if (guideDone) e->settings().setInt(keys::kGuideDone, 1);
        if (tapToMove) e->settings().setInt(keys::kTapToMove, 1);
        e->settings().setString(Engine::kLanguageKey, language);
        if (scripted) {
            script = InputScript::load(test::fixturePath("scripts/plain_burger_seed11.txt"));
            e->addInputFeedHook([this] { script->feed(*e, e->frameCount()); });
        }
        test::loadGameScene(*e, "Game-vx");
    }
    FirstOrderGuide* guide() {
        GameObject* o = test::byName(*e, "FirstOrderGuide");
        return o ? o->get<FirstOrderGuide>() : nullptr;
    }
    bool guideShown() { return guide() && guide()->gameObject().activeInHierarchy(); }
    CustomerController* firstCustomer() {
        auto all = e->findAllWithTag("customer");
        return all.empty() ? nullptr : all.front()->get<CustomerController>();
    }
    std::string log() const { return e->log().captured(); }
    bool runUntilSeated(int limit) {
        for (int i = 0; i < limit; ++i) {
            if (firstCustomer() && firstCustomer()->isOnSeat) return true;
            e->runFrame();
        }
        return false;
    }
};

TEST(FirstOrderGuide, OnAFreshStoreItPointsAtTheFirstDispenserOfTheFirstSeatedOrder) {
    Diner d(false);
    ASSERT_TRUE(d.guideShown());
    test::runFrames(*d.e, 120);
    EXPECT_EQ(d.guide()->pointedAt, "") << "no customer seated yet";
    ASSERT_TRUE(d.runUntilSeated(600));
    d.e->runFrame();
    EXPECT_EQ(d.guide()->pointedAt, "Dispenser-BottomBun");
    EXPECT_EQ(d.guide()->step, "Drag the bottom bun onto the plate");
    GameObject* hand = d.guide()->hand.get();
    GameObject* dispenser = test::byName(*d.e, "Dispenser-BottomBun");
    EXPECT_TRUE(hand->activeInHierarchy());
    EXPECT_NEAR(hand->position().x, dispenser->position().x, 0.1f);
    EXPECT_GT(hand->position().y, dispenser->position().y);
    // Nothing of the guide but Skip can be hit by a pick.
    for (GameObject* o : {hand, &d.guide()->caption.component()->gameObject()}) EXPECT_EQ(o->get<Collider>(), nullptr);
    RaycastHit hit;
    ASSERT_TRUE(d.e->physics().pick(test::screenOf(*d.e, dispenser), hit));
    EXPECT_EQ(hit.object, dispenser);
}

TEST(FirstOrderGuide, NeverBlocksAPickAndEndsAfterTheFirstServedOrderForGood) {
    // One after the other: the session state is shared by every engine of the process.
    Diner plain(true, true);
    EXPECT_FALSE(plain.guideShown());
    test::runFrames(*plain.e, 600);
    const int plainMoney = MainGameController::totalMoneyMade;
    Diner guided(false, true);
    std::vector<std::string> steps;
    for (int f = 0; f < 600; ++f) {
        guided.e->runFrame();
        if (FirstOrderGuide* g = guided.guide(); g && !g->isDone && (steps.empty() || steps.back() != g->pointedAt))
            steps.push_back(g->pointedAt);
    }
    EXPECT_EQ(MainGameController::totalMoneyMade, plainMoney);
    EXPECT_GT(plainMoney, 0);
    // The same input gives the same game, line for line, with the guide and without it.
    EXPECT_EQ(guided.log(), plain.log());
    EXPECT_EQ(test::linesLogged(*guided.e, "Order is correct."), 1);
    // The script builds the burger before the customer sits: then the plate, then the customer.
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0], "");
    EXPECT_EQ(steps[1], "ServerPlate");
    EXPECT_EQ(steps[2].rfind("Customer_", 0), 0u) << steps[2];
    EXPECT_TRUE(guided.guide()->isDone);
    EXPECT_FALSE(guided.guideShown());
    EXPECT_EQ(guided.e->settings().getInt(keys::kGuideDone), 1);

    // Not shown again: the next visit starts without it.
    test::loadGameScene(*guided.e, "Game-vx");
    test::runFrames(*guided.e, 400);
    EXPECT_FALSE(guided.guideShown());
    EXPECT_TRUE(guided.guide()->isDone);
}

// A drag in world units, as a finger does it.
void drag(Engine& e, Vec3 from, Vec3 to) {
    test::touchDown(e, from.x, from.y);
    test::runFrames(e, 2);
    test::touchMove(e, (from.x + to.x) / 2, (from.y + to.y) / 2);
    e.runFrame();
    test::touchMove(e, to.x, to.y);
    test::runFrames(e, 2);
    test::touchUp(e);
    test::runFrames(e, 30);  // as a player: a moment before the next move
}

TEST(FirstOrderGuide, LeadsThroughEveryStepOfTheOrderTheGrillAndBackIncluded) {
    Diner d(false);
    ASSERT_TRUE(d.runUntilSeated(600));
    CustomerController* c = d.firstCustomer();
    ASSERT_EQ(c->productIngredientsIDs, (std::vector<int>{1, 2, 8}));
    FirstOrderGuide* g = d.guide();
    auto pos = [&](const char* name) { return test::byName(*d.e, name)->position(); };
    d.e->runFrame();
    EXPECT_EQ(g->pointedAt, "Dispenser-BottomBun");
    drag(*d.e, pos("Dispenser-BottomBun"), pos("ServerPlate"));
    EXPECT_EQ(g->pointedAt, "Dispenser-Patty");
    EXPECT_EQ(g->step, "Drag the patty onto the grill");
    drag(*d.e, pos("Dispenser-Patty"), pos("Grill"));
    EXPECT_EQ(g->pointedAt, "Grill");
    EXPECT_EQ(g->step, "The patty is cooking...");
    test::runFrames(*d.e, 160);
    EXPECT_EQ(g->step, "Cooked: drag it onto the plate");
    drag(*d.e, pos("Grill") + Vec3(0, 0.75f, 0), pos("ServerPlate"));
    EXPECT_EQ(g->pointedAt, "Dispenser-TopBun");
    drag(*d.e, pos("Dispenser-TopBun"), pos("ServerPlate"));
    EXPECT_EQ(g->pointedAt, "ServerPlate");
    EXPECT_EQ(g->step, "Drag the plate to the customer");
    ASSERT_FALSE(g->isDone);
    drag(*d.e, pos("ServerPlate"), c->gameObject().position());
    if (c->customerSideReq != -1) {
        EXPECT_TRUE(c->mainOrderIsFulfilled);
        EXPECT_FALSE(g->isDone) << "the side order is still to come";
    } else {
        EXPECT_TRUE(g->isDone);
    }
}

// With "Tap to move" on, the guide says the tap form of each step; with it off, the drag.
TEST(FirstOrderGuide, SaysTapsWithTapToMoveOnAndDragsWithItOff) {
    struct Case {
        bool tapToMove;
        const char* language;
        const char* first;  // the first step: the bottom bun to the plate
        const char* held;   // the bun in hand: the plate
    };
    const Case cases[] = {
        {false, "en", "Drag the bottom bun onto the plate", "Drop it on the plate"},
        {true, "en", "Tap the bottom bun, then tap the plate", "Tap the plate"},
        {false, "es", "Arrastra el pan de abajo al plato", "Suéltalo en el plato"},
        {true, "es", "Toca el pan de abajo y luego el plato", "Toca el plato"},
        {false, "de", "Zieh das untere Brötchen auf den Teller", "Leg es auf den Teller"},
        {true, "de", "Tipp das untere Brötchen an, dann den Teller", "Tipp den Teller an"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.tapToMove ? ", tap to move" : ", dragging"));
        Diner d(false, false, c.tapToMove, c.language);
        ASSERT_TRUE(d.runUntilSeated(600));
        d.e->runFrame();
        EXPECT_EQ(TapHand::on(), c.tapToMove);
        EXPECT_EQ(d.guide()->pointedAt, "Dispenser-BottomBun");
        EXPECT_EQ(d.guide()->step, c.first);
        EXPECT_EQ(d.guide()->caption.component()->text, c.first) << "the caption shows it";
        // A tap on the dispenser: with Tap to move the bun rides on the hand, without it the
        // finger still on the dispenser holds it.
        const Vec3 dispenser = test::byName(*d.e, "Dispenser-BottomBun")->position();
        test::touchDown(*d.e, dispenser.x, dispenser.y);
        test::runFrames(*d.e, 2);
        if (c.tapToMove) {
            test::touchUp(*d.e);
            test::runFrames(*d.e, 3);
            ASSERT_TRUE(TapHand::carrying());
        }
        ASSERT_TRUE(IngredientsController::itemIsInHand);
        EXPECT_EQ(d.guide()->pointedAt, "ServerPlate");
        EXPECT_EQ(d.guide()->step, c.held);
        if (!c.tapToMove) {
            test::touchUp(*d.e);
            test::runFrames(*d.e, 2);
        }
    }
}

// A tap on the plate and one on the customer, as the guide says: the whole order by taps.
void tapAt(Engine& e, Vec3 p) {
    test::touchDown(e, p.x, p.y);
    e.runFrame();
    test::touchUp(e);
    test::runFrames(e, 30);  // as a player: a moment before the next tap
}

TEST(FirstOrderGuide, LeadsThroughTheOrderByTapsWithTapToMove) {
    Diner d(false, false, true);
    ASSERT_TRUE(d.runUntilSeated(600));
    CustomerController* c = d.firstCustomer();
    ASSERT_EQ(c->productIngredientsIDs, (std::vector<int>{1, 2, 8}));
    FirstOrderGuide* g = d.guide();
    auto pos = [&](const char* name) { return test::byName(*d.e, name)->position(); };
    d.e->runFrame();
    tapAt(*d.e, pos("Dispenser-BottomBun"));
    tapAt(*d.e, pos("ServerPlate"));
    EXPECT_EQ(g->pointedAt, "Dispenser-Patty");
    EXPECT_EQ(g->step, "Tap the patty, then tap the grill");
    tapAt(*d.e, pos("Dispenser-Patty"));
    EXPECT_EQ(g->pointedAt, "Grill");
    EXPECT_EQ(g->step, "Tap the grill to cook the patty");
    tapAt(*d.e, pos("Grill"));
    EXPECT_EQ(g->step, "The patty is cooking...");
    test::runFrames(*d.e, 160);
    EXPECT_EQ(g->step, "Cooked: tap it, then tap the plate");
    tapAt(*d.e, pos("Grill") + Vec3(0, 0.75f, 0));
    EXPECT_EQ(g->pointedAt, "ServerPlate");
    tapAt(*d.e, pos("ServerPlate"));
    tapAt(*d.e, pos("Dispenser-TopBun"));
    tapAt(*d.e, pos("ServerPlate"));
    EXPECT_EQ(g->pointedAt, "ServerPlate");
    EXPECT_EQ(g->step, "Tap the plate, then the customer");
    tapAt(*d.e, pos("ServerPlate"));
    EXPECT_EQ(g->pointedAt, c->gameObject().name());
    EXPECT_EQ(g->step, "Now tap the customer");
    tapAt(*d.e, c->gameObject().position());
    EXPECT_EQ(test::linesLogged(*d.e, "Order is correct."), 1);
    EXPECT_EQ(MainGameController::deliveryQueueItems, 0);
    EXPECT_EQ(c->customerSideReq == -1, g->isDone) << "done, unless the side order is still to come";
}

// With an item riding on the tap hand, Skip ends the guide and leaves the item on the hand.
TEST(FirstOrderGuide, SkipWhileAnItemRidesOnTheTapHandEndsItAndKeepsTheItem) {
    Diner d(false, false, true);
    ASSERT_TRUE(d.runUntilSeated(600));
    const Vec3 dispenser = test::byName(*d.e, "Dispenser-BottomBun")->position();
    tapAt(*d.e, dispenser);
    ASSERT_TRUE(TapHand::carrying());
    test::tapObject(*d.e, test::byName(*d.e, "Guide-Skip"));
    test::runFrames(*d.e, 3);
    EXPECT_TRUE(d.guide()->isDone);
    EXPECT_FALSE(d.guideShown());
    EXPECT_EQ(d.e->settings().getInt(keys::kGuideDone), 1);
    EXPECT_TRUE(TapHand::carrying()) << "the item still rides on the hand";
    EXPECT_TRUE(IngredientsController::itemIsInHand);
    EXPECT_EQ(test::byName(*d.e, "Puff"), nullptr);
    tapAt(*d.e, test::byName(*d.e, "ServerPlate")->position());
    EXPECT_EQ(MainGameController::deliveryQueueItemsContent, std::vector<int>{1});
}

TEST(FirstOrderGuide, SkipEndsItAndTouchesNothingElse) {
    Diner d(false);
    ASSERT_TRUE(d.runUntilSeated(600));
    GameObject* skip = test::byName(*d.e, "Guide-Skip");
    const Vec3 skipAt = skip->position();
    // Clear of every station, the plate and the customers.
    for (const char* tag :
         {"ingredient", "sideRequest", "grill", "serverPlate", "trashbin", "coffeeMaker", "customer", "candy"})
        for (GameObject* o : d.e->findAllWithTag(tag)) EXPECT_GT(distance(o->position(), skipAt), 1.5f) << o->name();
    const size_t lines = d.log().size();
    test::tapObject(*d.e, skip);
    d.e->runFrame();
    EXPECT_TRUE(d.guide()->isDone);
    EXPECT_FALSE(d.guideShown());
    EXPECT_EQ(d.e->settings().getInt(keys::kGuideDone), 1);
    EXPECT_FALSE(IngredientsController::itemIsInHand);
    EXPECT_TRUE(d.e->findAllWithTag("deliveryQueueItem").empty());
    EXPECT_EQ(d.log().size(), lines) << "the tap reached nothing of the game";
}

TEST(FirstOrderGuide, HowToPlayInTheMenusSettingsShowsItAgainNextTime) {
    auto e = test::makeEngine();
    e->settings().setInt(keys::kGuideDone, 1);
    test::loadGameScene(*e, "Menu-vx");
    e->runFrame();
    test::tapObject(*e, test::byName(*e, "Btn-Settings"));
    test::runFrames(*e, 2);
    test::tapObject(*e, test::byName(*e, "Btn-HowToPlay"));
    test::runFrames(*e, 2);
    EXPECT_EQ(e->settings().getInt(keys::kGuideDone), 0);
    EXPECT_EQ(test::byName(*e, "Btn-HowToPlay")->children().front()->get<UiText>()->text, "Guide on: next game");
    test::loadGameScene(*e, "Game-vx");
    e->runFrame();
    GameObject* guide = test::byName(*e, "FirstOrderGuide");
    ASSERT_NE(guide, nullptr);
    EXPECT_TRUE(guide->activeInHierarchy());
}

}  // namespace
}  // namespace sh
