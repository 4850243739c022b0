// The serving plate carried around the kitchen: when it moves, how it comes
// home, the rest after each release, and throwing its contents into the bin.
#include "effects/text_mesh_controller.h"
#include "kitchen/kitchen_support.h"

namespace sh::test {
namespace {

// Shared readings for the plate tests: the floating texts still alive, and the bin door's current
// texture set against the two looks the bin holds, 0 for shut and 1 for open.
class PlateTest : public KitchenTest {
protected:
    std::vector<GameObject*> moneyTexts() {
        std::vector<GameObject*> out;
        e->world().forEach([&](GameObject& o) {
            if (o.get<TextMeshController>() && !o.destroyed()) out.push_back(&o);
        });
        return out;
    }
    TrashBinController* binCtl() { return bin()->get<TrashBinController>(); }
    Texture* door() { return bin()->get<Renderer>()->material().texture; }
    Texture* doorLook(int i) { return binCtl()->state[i].ptr; }
    const Vec3 home{0.5f, -2.7f, 0};
};

// A carried plate turns half transparent and logs a line when it comes home. Full alpha and the
// missing line show that the empty plate was never picked up, not merely that it ended where it
// began.
TEST_F(PlateTest, EmptyPlateDoesNotMove) {
    press(home);
    moveTo({-3, 1, 0}, 5);
    EXPECT_EQ(plate()->position(), home);
    EXPECT_EQ(colorOf(plate()).a, 1);
    release();
    EXPECT_EQ(plate()->position(), home);
    EXPECT_FALSE(logHas("Back to where we belong"));
}

TEST_F(PlateTest, PlateDoesNotMoveWhileSomethingElseIsHeld) {
    // The bun matters: an empty plate stays put anyway, so without it the test would pass for the
    // wrong reason.
    stack("Dispenser-BottomBun");
    takeFrom("Dispenser-Tomato");
    moveTo(home, 2);
    moveTo({-3, 1, 0}, 3);
    EXPECT_EQ(plate()->position(), home);
    release();
    EXPECT_EQ(plate()->position(), home);
    // The tomato is let go far from the plate and does not join the stack, so the bun alone is
    // counted.
    EXPECT_EQ(MainGameController::deliveryQueueItems, 1);
}

TEST_F(PlateTest, ReleasedWithNobodyAroundItComesHomeWithItsStack) {
    stack("Dispenser-BottomBun");
    stack("Dispenser-Cheese");
    GameObject* bun = byName(*e, "Ingredient1");
    // Kept as an offset from the plate, so the same value checks the bun both during the carry and
    // after the return.
    const Vec3 bunOnPlate = bun->position() - home;
    press(home);
    moveTo({-3, 1, 0}, 3);
    EXPECT_TRUE(near(plate()->position(), {-3, 1, -0.5f}, 1e-4f));
    EXPECT_EQ(colorOf(plate()).a, 0.5f);
    EXPECT_TRUE(near(bun->position() - plate()->position(), bunOnPlate));  // the stack moves along
    release();
    EXPECT_EQ(plate()->position(), home);
    EXPECT_EQ(colorOf(plate()).a, 1);
    EXPECT_TRUE(near(bun->position(), home + bunOnPlate));
    EXPECT_EQ(MainGameController::deliveryQueueItemsContent, (std::vector<int>{1, 3}));
    EXPECT_EQ(logCount("Back to where we belong"), 1);
    EXPECT_EQ(MainGameController::totalMoneyMade, 0);
}

TEST_F(PlateTest, RestsForAQuarterSecondAfterEachRelease) {
    stack("Dispenser-Lettuce");
    press(home);
    moveTo({-3, 1, 0});
    release();
    // The clock is read right after the release, as the rest is measured from there.
    const float released = e->time().time();
    EXPECT_FALSE(PlateController::canDeliverOrder);
    // Picks during the rest do nothing.
    press(home);
    moveTo({-3, 1, 0}, 2);
    EXPECT_EQ(plate()->position(), home);
    lift();
    while (!PlateController::canDeliverOrder) e->runFrame();
    // The flag is looked at once a frame, so the measured time can miss a quarter second by part
    // of a frame; the tolerance allows for that.
    EXPECT_NEAR(e->time().time() - released, 0.25f, 0.021f);
    press(home);
    moveTo({-3, 1, 0});
    EXPECT_TRUE(near(plate()->position(), {-3, 1, -0.5f}, 1e-4f));
    release();
}

TEST_F(PlateTest, DoorOpensBelowTwoFromThePlate) {
    stack("Dispenser-Pickles");
    press(home);
    moveTo({5, -2.8f, 0});
    struct Case {
        float gap;
        bool open;
    };
    // The held plate stays still and the bin moves, so the gap alone changes. The bound is strict:
    // 1.99 opens the door and 2 shuts it. The cases alternate between open and shut, so each one
    // needs a real change of flag and texture and cannot pass on a leftover value.
    for (const Case c : {Case{1.99f, true}, Case{2.0f, false}, Case{0.5f, true}, Case{3.0f, false}}) {
        bin()->setPosition(plate()->position() + Vec3(c.gap, 0, 0));
        e->runFrame();
        EXPECT_EQ(binCtl()->isCloseEnoughToTrashbin, c.open) << c.gap;
        EXPECT_EQ(door(), doorLook(c.open ? 1 : 0)) << c.gap;
    }
    release();
}

// The charge is 15 for the plate, however many items it holds: 10 - 15 = -5, where a charge for
// each of the three items would give 10 - 45 = -35.
TEST_F(PlateTest, ReleasedByTheBinItIsEmptiedForOneCharge) {
    for (const char* d : {"Dispenser-BottomBun", "Dispenser-Cheese", "Dispenser-Tomato"}) stack(d);
    MainGameController::totalMoneyMade = 10;
    ObjRef bun = byName(*e, "Ingredient1")->ref();
    press(home);
    // One left and half up is about 1.12 away in x and y, well inside the bin's reach of 2 for a
    // plate.
    moveTo(bin()->position() + Vec3(-1, 0.5f, 0), 2);
    EXPECT_TRUE(binCtl()->isCloseEnoughToTrashbin);
    release();
    EXPECT_EQ(MainGameController::totalMoneyMade, -5);  // once for the whole plate, and below zero
    EXPECT_EQ(MainGameController::deliveryQueueItems, 0);
    EXPECT_TRUE(MainGameController::deliveryQueueItemsContent.empty());
    EXPECT_FALSE(MainGameController::deliveryQueueIsFull);
    EXPECT_FALSE(bun);
    EXPECT_EQ(count("Ingredient3") + count("Ingredient5"), 0);
    // The sound of emptying the plate comes from the plate's own source; a burnt patty thrown away
    // sounds from the bin.
    EXPECT_TRUE(plate()->get<AudioSource>()->isPlaying());
    auto texts = moneyTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->get<TextMeshController>()->myText, "- $15");
    EXPECT_TRUE(near(texts[0]->position(), bin()->position() + Vec3(0, 0, -0.8f)));
    EXPECT_EQ(plate()->position(), home);
    // During the rest the bin measures nothing: flag and door keep their values.
    e->runFrame();
    EXPECT_TRUE(binCtl()->isCloseEnoughToTrashbin);
    EXPECT_EQ(door(), doorLook(1));
    // These frames outlast the rest. The bin then measures again, finds the plate at home and
    // shuts the door.
    runFrames(*e, 15);
    EXPECT_TRUE(PlateController::canDeliverOrder);
    EXPECT_FALSE(binCtl()->isCloseEnoughToTrashbin);
    EXPECT_EQ(door(), doorLook(0));
}

}  // namespace
}  // namespace sh::test
