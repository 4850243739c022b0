// Ready ingredients carried to the plate: the drop radius, the slots, the
// delivery queue and the plate's highlight.
#include "kitchen/kitchen_support.h"

namespace sh::test {
namespace {

using PlacementTest = KitchenTest;

// The plate is moved so that it lies exactly `gap` to the right of the held item
// (same z), which keeps the distance exact.
void putBeside(GameObject* target, GameObject* item, float gap) {
    // Only x differs between the two, so the distance equals the gap. The plate has to be moved
    // after the item has reached its final point, since a later move of the item would change the
    // gap.
    target->setPosition(item->position() + Vec3(gap, 0, 0));
}

// An item lands when its distance to the plate is below 1; at 1 it is already lost. With the item
// at x = 5, a plate at 5.99 takes the cheese and one at 6 does not. The last case expects {3}
// again although the first has already landed a cheese, so each load has to start with an empty
// queue.
TEST_F(PlacementTest, ReadyItemLandsBelowTheRadiusAndIsLostAtIt) {
    struct Case {
        float gap;
        bool lands;
    };
    for (const Case c : {Case{0.99f, true}, Case{1.0f, false}, Case{1.5f, false}, Case{0.0f, true}}) {
        SCOPED_TRACE(c.gap);
        load("kitchen_basic");
        GameObject* item = takeFrom("Dispenser-Cheese");
        moveTo({5, -2.8f, 0});
        // A carried item rides at z -0.5 although the finger is at z 0. putBeside copies that z to
        // the plate, so depth adds nothing to the distance.
        ASSERT_FLOAT_EQ(item->position().z, -0.5f);
        putBeside(plate(), item, c.gap);
        if (c.gap == 1.0f)
            ASSERT_EQ(distance(item->position(), plate()->position()), 1.0f);  // exactly the radius
        else
            ASSERT_NEAR(distance(item->position(), plate()->position()), c.gap, 1e-5f);
        // Taken before the release because a lost item is destroyed by it. From then on the raw
        // pointer may be used only where the reference still holds.
        ObjRef ref = item->ref();
        release();
        if (c.lands) {
            ASSERT_TRUE(ref);
            EXPECT_EQ(item->parent(), plate());
            EXPECT_EQ(MainGameController::deliveryQueueItemsContent, std::vector<int>{3});
            EXPECT_FALSE(item->get<ProductMover>()->enabled());
        } else {
            EXPECT_FALSE(ref);
            // A lost ingredient leaves no trace in the queue and costs no money, unlike a burnt
            // patty thrown into the bin.
            EXPECT_EQ(MainGameController::deliveryQueueItems, 0);
            EXPECT_TRUE(MainGameController::deliveryQueueItemsContent.empty());
            EXPECT_EQ(MainGameController::totalMoneyMade, 0);
        }
    }
}

// The slot depends on how many items landed before, not on the kind of ingredient. Slot n lies
// 0.35 * n above the plate and 0.2 * n + 0.1 in front of it, towards negative z, so even the first
// item is drawn before the plate.
TEST_F(PlacementTest, SlotsStackUpAndTowardsTheCameraInLandingOrder) {
    const char* order[] = {"Dispenser-BottomBun", "Dispenser-Tomato", "Dispenser-Cheese",
                           "Dispenser-Lettuce",   "Dispenser-Onion",  "Dispenser-TopBun"};
    for (const char* d : order) stack(d);
    EXPECT_EQ(MainGameController::deliveryQueueItems, 6);
    EXPECT_EQ(MainGameController::deliveryQueueItemsContent, (std::vector<int>{1, 5, 3, 4, 6, 8}));
    const char* names[] = {"Ingredient1", "Ingredient5", "Ingredient3", "Ingredient4", "Ingredient6", "Ingredient8"};
    const Vec3 home = plate()->position();
    for (int n = 0; n < 6; ++n) {
        // An item's name ends in its ingredient id, so names[n] has to match both order[n] and the
        // n-th id in the queue above.
        GameObject* item = byName(*e, names[n]);
        ASSERT_NE(item, nullptr) << names[n];
        const Vec3 rel = item->position() - home;
        EXPECT_NEAR(rel.x, 0, 1e-5f) << n;
        EXPECT_NEAR(rel.y, 0.35f * n, 1e-5f) << n;
        EXPECT_NEAR(rel.z, -(0.2f * n + 0.1f), 1e-5f) << n;
        EXPECT_EQ(item->tag(), "deliveryQueueItem");
    }
    // The top slot is checked once more against plain numbers: 0.35 * 5 = 1.75 up and 0.2 * 5 +
    // 0.1 = 1.1 forward.
    EXPECT_NEAR((byName(*e, "Ingredient8")->position() - home).y, 1.75f, 1e-5f);
    EXPECT_NEAR((byName(*e, "Ingredient8")->position() - home).z, -1.1f, 1e-5f);
}

TEST_F(PlacementTest, PlateHighlightFollowsTheHeldItem) {
    GameObject* item = takeFrom("Dispenser-Lettuce");
    moveTo({5, -2.8f, 0});
    EXPECT_EQ(colorOf(plate()), kWhite);  // far away
    // The item has to stay at this point for the rest of the test, so that moving the plate alone
    // sets the distance.
    const Vec3 base = item->position();
    putBeside(plate(), item, 0.99f);
    moveTo({5, -2.8f, 0});  // same point: one more frame at 0.99
    ASSERT_EQ(item->position(), base);
    EXPECT_EQ(colorOf(plate()), kGrey);
    // The highlight has the same strict bound as the landing: at a distance of 1 the plate is
    // white, and a release there would lose the item.
    putBeside(plate(), item, 1.0f);
    e->runFrame();
    EXPECT_EQ(colorOf(plate()), kWhite);
    putBeside(plate(), item, 0.5f);
    e->runFrame();
    EXPECT_EQ(colorOf(plate()), kGrey);
    release();
    EXPECT_EQ(item->parent(), plate());
    EXPECT_EQ(colorOf(plate()), kWhite);  // every drop on the plate leaves it white
    // The landed item stays within the radius as the plate's child, so a few more frames show that
    // it no longer turns the plate grey.
    runFrames(*e, 5);
    EXPECT_EQ(colorOf(plate()), kWhite);
}

TEST_F(PlacementTest, RawItemHighlightsTheGrillNotThePlate) {
    GameObject* item = takeFrom("Dispenser-Patty");
    moveTo(grill()->position() + Vec3(0.3f, 0, 0));
    EXPECT_LT(distance(item->position(), grill()->position()), 1.0f);
    EXPECT_EQ(colorOf(grill()), kGrey);
    EXPECT_EQ(colorOf(plate()), kWhite);
    // Two units along x are beyond the radius whatever the difference in z, so the grill has to
    // drop its highlight and regain it on the way back.
    moveTo(grill()->position() + Vec3(2, 0, 0));
    EXPECT_EQ(colorOf(grill()), kWhite);
    moveTo(grill()->position());
    EXPECT_EQ(colorOf(grill()), kGrey);
    release();
    EXPECT_EQ(item->parent(), grill());
    EXPECT_TRUE(near(item->position(), ProductMover::grillSpot(*grill())));
    EXPECT_EQ(colorOf(grill()), kWhite);
}

// The ingredient icons in a customer's bubble are copies of the item templates whose
// mover the customer disables: a finger on them does nothing at all.
TEST_F(PlacementTest, PickOnABubbleIconDoesNothing) {
    GameObject* icon = obj("helperIngredient #0");
    ASSERT_FALSE(icon->get<ProductMover>()->enabled());
    const Vec3 at = icon->position();
    // The count catches a press that spawns a copy or removes an object, which the checks on the
    // icon itself would miss.
    const size_t before = e->world().objectCount();
    press(at);
    // The drag ends on the plate, where a working mover would have landed its item and raised the
    // queue count.
    moveTo(plate()->position(), 3);
    release();
    EXPECT_EQ(icon->position(), at);
    EXPECT_EQ(icon->parent(), nullptr);
    EXPECT_FALSE(icon->destroyed());
    EXPECT_EQ(e->world().objectCount(), before);
    EXPECT_EQ(MainGameController::deliveryQueueItems, 0);
    EXPECT_FALSE(IngredientsController::itemIsInHand);
}

}  // namespace
}  // namespace sh::test
