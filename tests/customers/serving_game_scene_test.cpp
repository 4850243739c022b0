// Serving in the shipped game scene, by finger: who may take a carried item
// (only a customer seated with its order showing and not leaving), and what a
// customer pays when exactly half a second of patience is left.
#include <algorithm>

#include "customers/customer_controller.h"
#include "customers/product_manager.h"
#include "kitchen/kitchen_support.h"
#include "side_orders/candy_controller.h"
#include "side_orders/side_request_mover.h"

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

// Seed 9: the first customer sits at x = -6 and wants fries; the second, created at
// 13.04 s, walks past it to its seat at x = 2 and wants a coffee.
TEST_F(ServingInTheGame, OnlyASeatedCustomerThatIsNotLeavingTakesWhatIsCarried) {
    enum class Item { Plate, Fries, Candy };
    struct Case {
        const char* what;
        Item item;
        float heldAtX;      // where the item is held while the second customer walks by
        bool firstTakesIt;  // else nobody does
    };
    const Case cases[] = {
        {"plate aimed at the seated customer", Item::Plate, -6, true},
        {"fries aimed at the seated customer", Item::Fries, -6, true},
        {"candy aimed at the seated customer", Item::Candy, -6, true},
        {"plate held where only the walker passes", Item::Plate, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        loadGame(9);
        carry(obj("Dispenser-BottomBun")->position(), plate()->position());
        ASSERT_TRUE(runUntil([&] { return customer(1) != nullptr; }, 800));
        CustomerController* first = customer(0);
        CustomerController* walker = customer(1);
        ASSERT_TRUE(first->isOnSeat);
        ASSERT_EQ(first->destination.x, -6.0f);
        ASSERT_EQ(first->customerSideReq, 0);
        ASSERT_EQ(walker->destination.x, 2.0f);
        ASSERT_EQ(walker->customerSideReq, 2);
        const Vec3 at(k.heldAtX, first->gameObject().position().y, 0);
        Vec3 from = plate()->position();
        if (k.item == Item::Fries) from = obj("FriesDispenser")->position();
        if (k.item == Item::Candy) from = obj("CandyJar")->position();
        hold(from, at);
        ASSERT_LT(walker->gameObject().position().x, k.heldAtX - 2.5f);
        // While it passes, the walker neither offers to take the item nor greys.
        ASSERT_TRUE(runUntil([&] { return walker->gameObject().position().x >= k.heldAtX; }, 200));
        EXPECT_FALSE(walker->isCloseEnoughToDelivery || walker->isCloseEnoughToSideRequest ||
                     walker->isCloseEnoughToCandy);
        EXPECT_EQ(walker->get<Renderer>()->material().color, kWhite);
        release();

        EXPECT_FALSE(walker->isLeaving);
        EXPECT_EQ(logCount("Order is not correct."), k.firstTakesIt && k.item == Item::Plate ? 1 : 0);
        if (k.item == Item::Plate) {
            EXPECT_EQ(first->isLeaving, k.firstTakesIt);
            EXPECT_EQ(MainGameController::deliveryQueueItemsContent.empty(), k.firstTakesIt);
        }
        if (k.item == Item::Fries) {
            EXPECT_TRUE(first->sideRequestIsFulfilled);
        }
        if (k.item == Item::Candy) {
            EXPECT_EQ(logCount(first->gameObject().name() + " received a candy!"), 1);
            EXPECT_EQ(CandyController::availableCandy, 4);
        }
        // The walker sits down with its whole order showing.
        ASSERT_TRUE(runUntil([&] { return walker->isOnSeat; }, 200));
        EXPECT_TRUE(walker->requestBubble->activeInHierarchy());
        EXPECT_FALSE(walker->isLeaving);
        EXPECT_EQ(walker->moodIndex, 0);
    }
}

// A customer on its way out takes no candy and no side item, like no plate.
TEST_F(ServingInTheGame, ACustomerThatIsLeavingTakesNothing) {
    for (bool candy : {true, false}) {
        SCOPED_TRACE(candy ? "candy" : "fries");
        loadGame(9);
        CustomerController* first = nullptr;
        ASSERT_TRUE(runUntil([&] { return (first = customer(0)) && first->isOnSeat; }, 400));
        ASSERT_EQ(first->customerSideReq, 0);
        ASSERT_TRUE(runUntil([&] { return first->isLeaving; }, 2000));  // its patience ran out
        hold(obj(candy ? "CandyJar" : "FriesDispenser")->position(), first->gameObject().position());
        EXPECT_FALSE(first->isCloseEnoughToCandy || first->isCloseEnoughToSideRequest);
        release();
        EXPECT_EQ(logCount(first->gameObject().name() + " received a candy!"), 0);
        EXPECT_EQ(CandyController::availableCandy, 5);
        EXPECT_FALSE(first->sideRequestIsFulfilled);
    }
}

}  // namespace
}  // namespace sh::test
