// Throwing a burnt patty into the trash bin, and what the grill does after it.
#include "effects/text_mesh_controller.h"
#include "kitchen/kitchen_support.h"

namespace sh::test {
namespace {

// Tests here start from a patty that has burnt on the grill. The helpers read the results of a
// throw from the world itself: the live floating texts and the texture on the bin's door.
class TrashTest : public KitchenTest {
protected:
    // A patty left on the grill until it burns.
    GameObject* burntPatty() {
        GameObject* p = patty();
        auto* m = p->get<ProductMover>();
        // The cap of 600 frames turns a patty that never burns into a failed check instead of an
        // endless loop.
        for (int i = 0; i < 600 && !m->isOverburned; ++i) e->runFrame();
        EXPECT_TRUE(m->isOverburned);
        return p;
    }
    // The floating texts alive now.
    std::vector<GameObject*> moneyTexts() {
        std::vector<GameObject*> out;
        e->world().forEach([&](GameObject& o) {
            if (o.get<TextMeshController>() && !o.destroyed()) out.push_back(&o);
        });
        return out;
    }
    Texture* door() { return bin()->get<Renderer>()->material().texture; }
    Texture* doorLook(int i) { return bin()->get<TrashBinController>()->state[i].ptr; }
};

// The bin's bound for a burnt patty includes the radius: at 1 it is thrown away, at 1.01 it goes
// back to the grill. This differs from an ingredient dropped by the plate, which is already lost
// at 1. A throw costs 15, so 40 becomes 25, while a return leaves the 40 untouched.
TEST_F(TrashTest, BurntPattyThrownAwayAtExactlyTheRadiusReturnedBeyondIt) {
    struct Case {
        float gap;
        bool thrown;
    };
    for (const Case c : {Case{1.0f, true}, Case{1.01f, false}}) {
        SCOPED_TRACE(c.gap);
        load("kitchen_basic");
        MainGameController::totalMoneyMade = 40;
        GameObject* item = burntPatty();
        // The grill's light is read after one more frame, which gives it time to follow the
        // patty's change to burnt.
        e->runFrame();
        EXPECT_EQ(obj("GrillLight")->get<Renderer>()->currentMaterial()->name, "light_burnt");
        ObjRef ref = item->ref();
        press(ProductMover::grillSpot(*grill()));
        EXPECT_TRUE(IngredientsController::itemIsInHand);
        moveTo({5, -2.8f, 0});
        // The bin is brought to the held patty, and along y alone, so the distance between them is
        // the gap itself.
        bin()->setPosition(item->position() + Vec3(0, c.gap, 0));
        e->runFrame();
        EXPECT_EQ(door(), doorLook(c.thrown ? 1 : 0));  // the door follows the burnt patty
        release();
        if (c.thrown) {
            EXPECT_FALSE(ref);
            EXPECT_EQ(MainGameController::totalMoneyMade, 25);
            EXPECT_TRUE(bin()->get<AudioSource>()->isPlaying());
            auto texts = moneyTexts();
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_EQ(texts[0]->get<TextMeshController>()->myText, "- $15");
            EXPECT_TRUE(near(texts[0]->position(), bin()->position() + Vec3(0, 0, -0.8f)));
            // The release itself clears the grill's state, before another frame runs. The light is
            // a separate object and is checked a frame later.
            EXPECT_TRUE(grillCtl()->isEmpty);
            EXPECT_FALSE(grillCtl()->isOn || grillCtl()->isWarm || grillCtl()->isOverburned);
            e->runFrame();
            EXPECT_EQ(obj("GrillLight")->get<Renderer>()->currentMaterial()->name, "light_off");
        } else {
            ASSERT_TRUE(ref);
            EXPECT_EQ(item->parent(), grill());
            EXPECT_TRUE(near(item->position(), ProductMover::grillSpot(*grill())));
            EXPECT_EQ(MainGameController::totalMoneyMade, 40);
            EXPECT_TRUE(moneyTexts().empty());
            // A returned patty still occupies the grill as burnt, so the grill is neither free nor
            // cooking anew.
            EXPECT_TRUE(grillCtl()->isOverburned);
            EXPECT_FALSE(grillCtl()->isEmpty);
            EXPECT_EQ(item->tag(), "overburnedIngredient");
        }
    }
}

TEST_F(TrashTest, AfterTheThrowTheGrillCooksAgain) {
    burntPatty();
    runFrames(*e, 60);
    // While the burnt patty lies there, new raw ones are lost.
    GameObject* lost = takeFrom("Dispenser-Patty");
    // The reference is taken before the release, which destroys the raw patty because the grill is
    // not empty.
    ObjRef lostRef = lost->ref();
    moveTo(grill()->position());
    release();
    EXPECT_FALSE(lostRef);
    // Into the bin with it; the money may go below zero.
    press(ProductMover::grillSpot(*grill()));
    moveTo(bin()->position(), 2);
    release();
    // Money starts at 0, so -15 is one charge for the burnt patty. It also shows that the raw
    // patty lost above cost nothing.
    EXPECT_EQ(MainGameController::totalMoneyMade, -15);
    EXPECT_TRUE(grillCtl()->isEmpty);
    runFrames(*e, 60);
    GameObject* fresh = patty();
    EXPECT_EQ(fresh->parent(), grill());
    // Being on the grill is not enough: the new patty must also be cooking, which shows that no
    // burnt state is left to block it.
    EXPECT_TRUE(fresh->get<ProductMover>()->isProcessing);
}

TEST_F(TrashTest, BurntPattyStaysWhileThePlateIsFullOrSomethingIsHeld) {
    GameObject* item = burntPatty();
    // The flag is set directly, with nothing on the plate, so the flag alone has to keep the burnt
    // patty from being picked up.
    MainGameController::deliveryQueueIsFull = true;
    press(ProductMover::grillSpot(*grill()));
    moveTo(bin()->position(), 2);
    release();
    EXPECT_EQ(item->parent(), grill());
    // Lowered again before the second half, so that the onion in hand is the one remaining reason
    // for the patty to stay.
    MainGameController::deliveryQueueIsFull = false;
    runFrames(*e, 60);
    takeFrom("Dispenser-Onion");
    moveTo(ProductMover::grillSpot(*grill()), 2);
    moveTo(bin()->position(), 2);
    release();
    EXPECT_EQ(item->parent(), grill());
    // Neither half charges anything, even though the finger is let go at the bin both times and
    // the second time carries an onion.
    EXPECT_EQ(MainGameController::totalMoneyMade, 0);
}

}  // namespace
}  // namespace sh::test
