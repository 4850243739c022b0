// Serving in the shipped game scene, by finger: what a customer pays when
// exactly half a second of patience is left.
#include "customers/customer_controller.h"
#include "customers/product_manager.h"
#include "kitchen/kitchen_support.h"

namespace sh::test {
namespace {

class ServingInTheGame : public KitchenTest {
protected:
    void SetUp() override {}
    template <class Fn>
    bool runUntil(Fn done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) e->runFrame();
        return done();
    }
    CustomerController* customer(size_t i) {
        auto all = e->findAllWithTag("customer");
        return i < all.size() ? all[i]->get<CustomerController>() : nullptr;
    }
    // Takes what the finger picks at `from` and holds it at `to` (the finger stays down).
    void hold(Vec3 from, Vec3 to) {
        press(from);
        e->runFrame();
        moveTo(to, 2);
    }
    void carry(Vec3 from, Vec3 to) {
        hold(from, to);
        release();
    }
    // A patty from the dispenser through the grill onto the plate.
    void grilledPattyOnThePlate() {
        carry(obj("Dispenser-Patty")->position(), grill()->position());
        GameObject* p = byName(*e, "Ingredient2-RAW");
        ASSERT_NE(p, nullptr);
        auto* m = p->get<ProductMover>();
        ASSERT_TRUE(runUntil([&] { return m->isProcessed; }, 200));
        carry(ProductMover::grillSpot(*grill()), plate()->position());
        ASSERT_EQ(p->parent(), plate());
    }
};

// Seed 18: the second customer, created at 13.04 s, wants a Plain Burger (80) and is
// served at 27.54 s, with 15.5 s of its 30 left: a tie, which goes to the even 16.
TEST_F(ServingInTheGame, HalfASecondLeftRoundsToEvenWhateverTheCreationTime) {
    loadGame(18);
    carry(obj("Dispenser-BottomBun")->position(), plate()->position());
    grilledPattyOnThePlate();
    runFrames(*e, 50);
    carry(obj("Dispenser-TopBun")->position(), plate()->position());
    ASSERT_EQ(MainGameController::deliveryQueueItemsContent, (std::vector<int>{1, 2, 8}));
    ASSERT_TRUE(runUntil([&] { return customer(1) && customer(1)->isOnSeat; }, 1000));
    CustomerController* c = customer(1);
    ASSERT_EQ(c->creationTime, 13.04f);
    ASSERT_EQ(c->productIngredientsIDs, (std::vector<int>{1, 2, 8}));
    ASSERT_EQ(c->productImage->get<ProductManager>()->price, 80);
    ASSERT_EQ(c->customerSideReq, -1);

    ASSERT_TRUE(runUntil([&] { return e->frameCount() == 1370; }, 1000));
    hold(plate()->position(), c->gameObject().position());
    ASSERT_TRUE(runUntil([&] { return e->frameCount() == 1375; }, 10));
    ASSERT_TRUE(c->isCloseEnoughToDelivery);
    const int before = MainGameController::totalMoneyMade;
    release();  // lifted in frame 1376, seen released (and handed over) in frame 1377
    EXPECT_EQ(e->time().time(), 27.54f);
    EXPECT_EQ(MainGameController::totalMoneyMade - before, 96);
    EXPECT_EQ(logCount("FinalMoney: 96"), 1);
}

}  // namespace
}  // namespace sh::test
