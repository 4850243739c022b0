// The random player's rules catch what they name: each broken by hand on the
// real game scene, after a clean check.
#include <functional>

#include <gtest/gtest.h>

#include "invariants.h"
#include "kitchen/ingredients_controller.h"
#include "session/main_game_controller.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// Each case pairs one change to the game's state with a fragment of the report it must cause. The
// check runs straight after the change, with no frame between, so the game gets no chance to alter
// the state first.
TEST(RandomPlayRules, EachRuleReportsWhatBreaksIt) {
    const struct {
        const char* name;
        std::function<void(Engine&)> breakIt;
        const char* says;
    } cases[] = {
        {"queue count", [](Engine&) { MainGameController::deliveryQueueItems += 1; }, "the delivery queue counts 1"},
        {"queue content", [](Engine&) { MainGameController::deliveryQueueItemsContent.push_back(3); }, "lists [3]"},
        {"a taken seat nobody holds",
         [](Engine& e) {
             test::byName(e, "GameController")->get<MainGameController>()->availableSeatForCustomers[0] = false;
         },
         "seat 0 is taken but no live customer holds it"},
        {"a hand with no finger", [](Engine&) { IngredientsController::itemIsInHand = true; },
         "in hand with no finger"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The queue and hand fields are static and outlive the engine, so a value left by the case
        // before would carry over. The count has to start at 0 for the first case to read 1.
        test::resetSharedFields();
        auto e = test::makeEngine();
        monkey::Invariants rules(*e);
        test::loadGameScene(*e, "Game-vx");
        test::runFrames(*e, 2);
        ASSERT_EQ(rules.check(), "");
        ASSERT_NE(test::byName(*e, "GameController"), nullptr);
        c.breakIt(*e);
        EXPECT_NE(rules.check().find(c.says), std::string::npos) << rules.check();
    }
    // The last case leaves itemIsInHand set, which later tests in the same process would see.
    test::resetSharedFields();
}

}  // namespace
}  // namespace sh
