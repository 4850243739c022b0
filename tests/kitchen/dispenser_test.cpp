// Ingredient dispensers: when they hand out an item, what the item looks like,
// and the shared "something is held" flag.
#include "kitchen/kitchen_support.h"

namespace sh::test {
namespace {

using DispenserTest = KitchenTest;

TEST_F(DispenserTest, NewItemPlaceNameTagAndScale) {
    struct Case {
        const char* dispenser;
        const char* name;
        const char* tag;
        bool colliderOn;
        bool needsProcess;
        int id;
    };
    const Case cases[] = {
        {"Dispenser-BottomBun", "Ingredient1", "deliveryQueueItem", false, false, 1},
        {"Dispenser-Patty", "Ingredient2-RAW", "rawIngredient", true, true, 2},
        {"Dispenser-TopBun", "Ingredient8", "deliveryQueueItem", false, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dispenser);
        load("kitchen_basic");
        const Vec3 at = obj(c.dispenser)->position();
        const size_t before = e->world().objectCount();
        press(at);
        ASSERT_EQ(e->world().objectCount(), before + 1);
        GameObject* item = byName(*e, c.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->tag(), c.tag);
        EXPECT_EQ(item->position(), at + Vec3(0, 0, -1));
        EXPECT_LT(glm::length(item->rotation() - eulerToQuat(Vec3(90, 180, 0))), 1e-5f);
        EXPECT_EQ(item->localScale(), Vec3(0.17f, 0.01f, 0.135f));
        EXPECT_EQ(item->get<Collider>()->enabled(), c.colliderOn);
        auto* mover = item->get<ProductMover>();
        EXPECT_EQ(mover->factoryID, c.id);
        EXPECT_EQ(mover->needsProcess, c.needsProcess);
        EXPECT_EQ(mover->processorTag, c.needsProcess ? "grill" : "");
        EXPECT_TRUE(IngredientsController::itemIsInHand);
        EXPECT_TRUE(obj(c.dispenser)->get<AudioSource>()->isPlaying());
    }
}

TEST_F(DispenserTest, NothingWhileAnItemIsHeld) {
    takeFrom("Dispenser-Cheese");
    const size_t held = e->world().objectCount();
    // The finger slides onto another dispenser while still holding the cheese.
    moveTo(obj("Dispenser-Tomato")->position(), 3);
    moveTo(obj("Dispenser-Onion")->position(), 3);
    EXPECT_EQ(e->world().objectCount(), held);
    EXPECT_EQ(count("Ingredient5"), 0);
    EXPECT_EQ(count("Ingredient6"), 0);
}

TEST_F(DispenserTest, NothingOnceTheSessionIsFinished) {
    MainGameController::gameIsFinished = true;
    for (const char* d : {"Dispenser-BottomBun", "Dispenser-Patty"}) {
        const size_t before = e->world().objectCount();
        press(obj(d)->position());
        release();
        EXPECT_EQ(e->world().objectCount(), before) << d;
        EXPECT_FALSE(obj(d)->get<AudioSource>()->isPlaying()) << d;
    }
}

TEST_F(DispenserTest, FullPlateStopsReadyItemsButNotRawOnes) {
    for (const char* d : {"Dispenser-BottomBun", "Dispenser-Cheese", "Dispenser-Lettuce", "Dispenser-Tomato",
                          "Dispenser-Onion", "Dispenser-Pickles"})
        stack(d);
    ASSERT_EQ(MainGameController::deliveryQueueItems, 6);
    // The session controller derives fullness once a frame; these fixtures have none.
    MainGameController::deliveryQueueIsFull =
        MainGameController::deliveryQueueItems >= MainGameController::maxSlotState;
    const size_t before = e->world().objectCount();
    press(obj("Dispenser-TopBun")->position());
    EXPECT_EQ(e->world().objectCount(), before);
    EXPECT_FALSE(IngredientsController::itemIsInHand);
    EXPECT_FALSE(obj("Dispenser-TopBun")->get<AudioSource>()->isPlaying());
    EXPECT_TRUE(obj("Dispenser-TopBun")->get<IngredientsController>()->canCreate) << "a refusal starts no cooldown";
    release();
    press(obj("Dispenser-Patty")->position());
    EXPECT_EQ(e->world().objectCount(), before + 1);
    EXPECT_NE(byName(*e, "Ingredient2-RAW"), nullptr);
}

// The cooldown is 1.0 s of game time whatever the scene gives (0.1 and 5 in the fixture).
TEST_F(DispenserTest, CooldownIsOneSecondWhateverTheSceneSays) {
    for (const char* d : {"Dispenser-BottomBun", "Dispenser-Cheese", "Dispenser-Lettuce"}) {
        SCOPED_TRACE(d);
        load("kitchen_basic");
        auto* ctl = obj(d)->get<IngredientsController>();
        EXPECT_FLOAT_EQ(ctl->delayTime, 1.0f);
        const float t0 = e->time().time() + 0.02f;
        press(obj(d)->position());
        release();  // dropped away from the plate: destroyed
        EXPECT_FALSE(ctl->canCreate);
        // Another dispenser works as soon as the first item is released.
        press(obj("Dispenser-Onion")->position());
        EXPECT_EQ(count("Ingredient6"), 1);
        release();
        // Taps on the first one keep failing until 1.0 s after its dispense.
        while (e->time().time() + 0.02f < t0 + 1.0f - 1e-4f) {
            press(obj(d)->position());
            ASSERT_FALSE(IngredientsController::itemIsInHand) << "dispensed again at " << e->time().time();
            release();
        }
        runFrames(*e, 2);
        EXPECT_TRUE(ctl->canCreate);
        press(obj(d)->position());
        EXPECT_TRUE(IngredientsController::itemIsInHand);
    }
}

TEST_F(DispenserTest, LiftingTheFingerClearsTheFlagInTheFirstFrameWithoutATouch) {
    GameObject* item = takeFrom("Dispenser-Cheese");
    moveTo(plate()->position());
    lift();
    EXPECT_TRUE(IngredientsController::itemIsInHand);  // the lifting frame still has the touch
    e->runFrame();
    EXPECT_FALSE(IngredientsController::itemIsInHand);
    EXPECT_EQ(item->parent(), plate());
    // Also when the item was lost on the way.
    runFrames(*e, 50);
    takeFrom("Dispenser-Tomato");
    moveTo({-9, 4, 0});
    release();
    EXPECT_FALSE(IngredientsController::itemIsInHand);
    EXPECT_EQ(count("Ingredient5"), 0);
}

}  // namespace
}  // namespace sh::test
