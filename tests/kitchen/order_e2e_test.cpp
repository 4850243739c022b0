// One whole order through the real game scene, by finger only: the bun, a
// grilled patty, the rest of the product, the plate to the customer, the
// payment, and the customer walking out.
#include <algorithm>

#include "customers/customer_controller.h"
#include "customers/product_manager.h"
#include "effects/text_mesh_controller.h"
#include "kitchen/kitchen_support.h"

namespace sh::test {
namespace {

class OrderEndToEnd : public ::testing::Test {
protected:
    // The first seed whose first customer wants a burger with a grilled patty and no side
    // order (side items are not part of this test).
    void startGame() {
        for (uint64_t seed = 1; seed < 60; ++seed) {
            EngineOptions o;
            o.seed = seed;
            e = makeEngine(o);
            loadGameScene(*e, "Game-vx");
            if (!runUntil([&] { return !e->findAllWithTag("customer").empty(); }, 200)) continue;
            c = e->findAllWithTag("customer").front()->get<CustomerController>();
            const auto& ids = c->productIngredientsIDs;
            if (c->customerSideReq == -1 && std::find(ids.begin(), ids.end(), 2) != ids.end()) return;
        }
        FAIL() << "no seed gives a first customer without a side order";
    }
    template <class Fn>
    bool runUntil(Fn done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) e->runFrame();
        return done();
    }
    GameObject* dispenserFor(int id) {
        GameObject* found = nullptr;
        for (GameObject* d : e->findAllWithTag("ingredient"))
            if (auto* ic = d->get<IngredientsController>(); ic && ic->factoryID == id) found = d;
        EXPECT_NE(found, nullptr) << "no dispenser for ingredient " << id;
        return found;
    }
    void drag(Vec3 from, Vec3 to) {
        touchDown(*e, from.x, from.y);
        e->runFrame();
        e->runFrame();
        touchMove(*e, (from.x + to.x) / 2, (from.y + to.y) / 2);
        e->runFrame();
        touchMove(*e, to.x, to.y);
        runFrames(*e, 2);
        touchUp(*e);
        runFrames(*e, 2);
    }
    void serveIngredient(int id, GameObject* plate, GameObject* grill) {
        if (id != 2) {
            drag(dispenserFor(id)->position(), plate->position());
        } else {
            drag(dispenserFor(id)->position(), grill->position());
            GameObject* patty = byName(*e, "Ingredient2-RAW");
            ASSERT_NE(patty, nullptr);
            auto* m = patty->get<ProductMover>();
            ASSERT_TRUE(runUntil([&] { return m->isProcessed; }, 200));
            drag(ProductMover::grillSpot(*grill), plate->position());
            EXPECT_EQ(patty->parent(), plate);
        }
        runFrames(*e, 50);  // the dispenser's cooldown, for a second patty
    }
    std::unique_ptr<Engine> e;
    CustomerController* c = nullptr;
};

TEST_F(OrderEndToEnd, BurgerServedByFingerIsPaidAndTheCustomerLeaves) {
    startGame();
    ASSERT_NE(c, nullptr);
    GameObject* plate = e->findWithTag("serverPlate");
    GameObject* grill = e->findWithTag("grill");
    ASSERT_TRUE(plate && grill);
    const std::vector<int> order = c->productIngredientsIDs;
    ASSERT_GE(order.size(), 3u);
    ASSERT_EQ(order.front(), 1);  // the bottom bun first, then the patty
    ASSERT_EQ(order[1], 2);
    for (int id : order) serveIngredient(id, plate, grill);
    EXPECT_EQ(MainGameController::deliveryQueueItemsContent, order);

    ASSERT_TRUE(runUntil([&] { return c->isOnSeat; }, 600));
    const int price = c->productImage->get<ProductManager>()->price;
    ObjRef who = c->gameObject().ref();
    const Vec3 seat = c->gameObject().position();
    const int moneyBefore = MainGameController::totalMoneyMade;
    touchDown(*e, plate->position().x, plate->position().y);
    e->runFrame();
    touchMove(*e, seat.x, seat.y);
    runFrames(*e, 3);
    ASSERT_TRUE(c->isCloseEnoughToDelivery);
    touchUp(*e);
    e->runFrame();
    const float releasedAt = e->time().time() + 0.02f;  // the next frame sees the lift
    const int left = static_cast<int>(roundHalfEven(c->customerPatience - (releasedAt - c->creationTime)));
    e->runFrame();

    const int paid = price + left;
    EXPECT_EQ(MainGameController::totalMoneyMade - moneyBefore, paid);
    const std::string& log = e->log().captured();
    EXPECT_NE(log.find("Order is correct.\n"), std::string::npos);
    EXPECT_NE(log.find("FinalMoney: " + std::to_string(paid) + "\n"), std::string::npos);
    EXPECT_TRUE(c->isLeaving);
    EXPECT_EQ(MainGameController::deliveryQueueItems, 0);
    EXPECT_TRUE(e->findAllWithTag("deliveryQueueItem").empty());
    EXPECT_TRUE(near(plate->position(), plate->get<PlateController>()->initialPosition));
    bool shown = false;
    e->world().forEach([&](GameObject& o) {
        if (auto* t = o.get<TextMeshController>()) shown |= t->myText == "$" + std::to_string(paid);
    });
    EXPECT_TRUE(shown);
    // The customer walks out of the diner and is gone.
    ASSERT_TRUE(runUntil([&] { return !who; }, 800));
}

}  // namespace
}  // namespace sh::test
