// The plate handed to customers: who gets it, when customers watch it, and
// what the bin does with a plate released by it right after a delivery.
#include "customers/customer_controller.h"
#include "effects/text_mesh_controller.h"
#include "kitchen/kitchen_support.h"

namespace sh::test {
namespace {

// Customers by creation order in kitchen_customers: two side by side at the
// counter, one far left, one standing by the trash bin.
enum Who { kLeft, kRight, kFar, kByTheBin };

class PlateServingTest : public KitchenTest {
protected:
    void SetUp() override {
        load("kitchen_customers");
        e->time().setTargetFrameRate(50);  // the patience drains by it
        runFrames(*e, 2);                  // everyone seated
    }
    CustomerController* customer(Who w) {
        std::vector<CustomerController*> all;
        for (GameObject* o : e->findAllWithTag("customer"))
            if (auto* c = o->get<CustomerController>()) all.push_back(c);
        EXPECT_EQ(all.size(), 4u);
        return all.size() == 4 ? all[w] : nullptr;
    }
    // The plate, with one bottom bun on it (a wrong order for everybody), carried to p.
    void carryPlateTo(Vec3 p) {
        stack("Dispenser-BottomBun");
        press(plate()->position());
        moveTo(p, 3);
    }
    const Vec3 home{0.5f, -2.7f, 0};
};

TEST_F(PlateServingTest, TheLastCloseCustomerInTheListGetsThePlate) {
    carryPlateTo({2.3f, 0.6f, 0});
    ASSERT_TRUE(customer(kLeft)->isCloseEnoughToDelivery);
    ASSERT_TRUE(customer(kRight)->isCloseEnoughToDelivery);
    EXPECT_FALSE(customer(kFar)->isCloseEnoughToDelivery);
    ObjRef bun = byName(*e, "Ingredient1")->ref();
    release();
    EXPECT_EQ(logCount("Delivery Items ID 0 = 1"), 1);
    EXPECT_EQ(logCount("Order is not correct."), 1);
    EXPECT_TRUE(customer(kRight)->isLeaving);
    EXPECT_FALSE(customer(kLeft)->isLeaving);
    EXPECT_EQ(MainGameController::deliveryQueueItems, 0);
    EXPECT_TRUE(MainGameController::deliveryQueueItemsContent.empty());
    EXPECT_FALSE(bun);
    EXPECT_EQ(plate()->position(), home);
}

TEST_F(PlateServingTest, CustomersDoNotWatchThePlateWhileItRests) {
    carryPlateTo({2.3f, 0.6f, 0});
    release();
    ASSERT_TRUE(customer(kRight)->isLeaving);
    // The plate is home, far from the left customer, but for 0.25 s nobody measures.
    EXPECT_FALSE(PlateController::canDeliverOrder);
    EXPECT_TRUE(customer(kLeft)->isCloseEnoughToDelivery);
    runFrames(*e, 11);
    EXPECT_FALSE(PlateController::canDeliverOrder);
    EXPECT_TRUE(customer(kLeft)->isCloseEnoughToDelivery);
    runFrames(*e, 2);
    EXPECT_TRUE(PlateController::canDeliverOrder);
    EXPECT_FALSE(customer(kLeft)->isCloseEnoughToDelivery);
}

TEST_F(PlateServingTest, CustomerWhosePatienceRanOutSendsThePlateHomeWithItsStack) {
    CustomerController* c = customer(kFar);
    carryPlateTo(c->gameObject().position() + Vec3(0, -0.3f, 0));
    ASSERT_TRUE(c->isCloseEnoughToDelivery);
    c->currentCustomerPatience = 0.01f;  // runs out in the next frame
    runFrames(*e, 2);
    ASSERT_TRUE(c->isLeaving);
    EXPECT_FALSE(c->isCloseEnoughToDelivery);
    release();
    EXPECT_EQ(logCount("Order is not correct."), 0);
    EXPECT_EQ(plate()->position(), home);
    EXPECT_EQ(MainGameController::deliveryQueueItemsContent, std::vector<int>{1});
    GameObject* bun = byName(*e, "Ingredient1");
    ASSERT_NE(bun, nullptr);
    EXPECT_EQ(bun->parent(), plate());
    EXPECT_TRUE(near(bun->position(), ProductMover::plateSlot(*plate(), 0)));
}

// A plate handed to a customer standing by the bin is empty when it comes home: the
// bin charges only for a plate that still holds something.
TEST_F(PlateServingTest, PlateReleasedByTheBinRightAfterADeliveryIsNotCharged) {
    CustomerController* c = customer(kByTheBin);
    carryPlateTo(c->gameObject().position() + Vec3(0, -0.3f, 0));
    ASSERT_TRUE(c->isCloseEnoughToDelivery);
    ASSERT_TRUE(bin()->get<TrashBinController>()->isCloseEnoughToTrashbin);
    release();
    EXPECT_EQ(logCount("Order is not correct."), 1);
    EXPECT_TRUE(c->isLeaving);
    EXPECT_EQ(MainGameController::totalMoneyMade, 0);
    EXPECT_EQ(MainGameController::deliveryQueueItems, 0);
    EXPECT_FALSE(plate()->get<AudioSource>()->isPlaying());
    bool lossShown = false;
    e->world().forEach([&](GameObject& o) {
        if (auto* t = o.get<TextMeshController>()) lossShown |= t->myText.rfind("- $", 0) == 0;
    });
    EXPECT_FALSE(lossShown);
    EXPECT_EQ(logCount("Back to where we belong"), 1);
    EXPECT_EQ(plate()->position(), home);
}

}  // namespace
}  // namespace sh::test
