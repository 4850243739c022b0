// Handing the plate, side items and candy to a customer, and what it pays.
#include <gtest/gtest.h>

#include "effects/text_mesh_controller.h"
#include "session/session_helpers.h"

namespace sh {
namespace {

using test::customersOf;

// Position of a customer in the session_counter fixture; load() uses the same number to search for
// a seed and to pick the customer afterwards.
constexpr size_t kTestBurger = 0;  // ingredients 1, 2, 3
constexpr size_t kCheese = 1;      // Cheeseburger: 1, 2, 3, 8, price 100
const Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Builds an engine with the counter scene for each load() and lets the tests call the customer's
// receive methods directly, or move tagged objects near it and run frames. Results are read back
// from the customer's fields, the captured log and the static fields of the game controller.
class CustomerServing : public ::testing::Test {
protected:
    // The money total and the canDeliver flags are static, so they outlive an engine. Some tests
    // end with a flag still set, which is why the fields are reset on both sides of a test.
    void SetUp() override { test::resetSharedFields(); }
    void TearDown() override { test::resetSharedFields(); }
    // The counter fixture with the chosen customer ordering (or not) a side.
    void load(size_t index, bool side, const std::function<void(Engine&)>& setUp = {}) {
        // A customerSideReq of -1 means no side order, so the predicate holds when the customer's
        // choice agrees with `side`. setUp acts on the engine before the customers exist: tests
        // use it to store settings or to advance the clock ahead of their creation.
        e = test::seedWhere(
            "session_counter", index, [&](CustomerController& c) { return (c.customerSideReq != -1) == side; }, setUp);
        ASSERT_TRUE(e);
        // The customer belongs to the engine in `e`, so this pointer is good only until the next
        // load() replaces that engine.
        c = customersOf(*e)[index];
    }
    int paidLines() { return test::timesInLog(*e, "FinalMoney: "); }
    GameObject* moneyText() { return test::byName(*e, "MoneyText"); }
    Color tintOf(CustomerController* who) { return who->get<Renderer>()->material().color; }
    std::unique_ptr<Engine> e;
    CustomerController* c = nullptr;
};

TEST_F(CustomerServing, OnlyTheExactStackInLandingOrderIsAccepted) {
    struct Case {
        std::vector<int> plate;
        bool accepted;
    };
    // Besides the exact stack, the cases cover two layers swapped, one layer too many, one
    // missing, an empty plate and the full reversal. A comparison that ignored order or looked
    // only at a prefix would accept some of them.
    const std::vector<Case> cases = {{{1, 2, 3}, true}, {{1, 3, 2}, false}, {{1, 2, 3, 3}, false},
                                     {{1, 2}, false},   {{}, false},        {{3, 2, 1}, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::PrintToString(k.plate));
        load(kTestBurger, false);
        // Pins the fixture's recipe first, so that a changed product fails here and not as a
        // puzzling refusal below.
        ASSERT_EQ(c->productIngredientsIDs, (std::vector<int>{1, 2, 3}));
        c->receiveOrder(k.plate);
        const std::string& log = e->log().captured();
        EXPECT_EQ(test::countLines(log, "Order is correct."), k.accepted ? 1 : 0);
        EXPECT_EQ(test::countLines(log, "Order is not correct."), k.accepted ? 0 : 1);
        EXPECT_TRUE(c->isLeaving);
        EXPECT_EQ(c->moodIndex, k.accepted ? 2 : 3);
        EXPECT_EQ(test::clipName(c->get<AudioSource>()), k.accepted ? "served" : "wrong");
        // No frame has run since receiveOrder(), so a customer without a side order pays inside
        // that call. Refused cases that follow an accepted one also rely on the total starting
        // from zero after each load.
        EXPECT_EQ(MainGameController::totalMoneyMade > 0, k.accepted);
        // Mood index, sound and money are checked straight after the call, but the look on the
        // renderer is checked after one more frame.
        test::runFrames(*e, 1);
        EXPECT_EQ(c->get<Renderer>()->currentMaterial()->name, k.accepted ? "customer1_served" : "customer1_wrong");
    }
}

// The base sum is 100 for the burger plus 20 of the 30 seconds of patience, which makes 120. Shop
// items 2 and 3 together add 13, and item 1 adds another 2, giving 133 and 135.
TEST_F(CustomerServing, PaysPricePlusWholeSecondsLeftPlusTheShopBonus) {
    struct Case {
        const char* what;
        std::vector<std::string> bought;
        std::vector<std::pair<std::string, int>> uiShop;
        int paid;
    };
    const std::vector<Case> cases = {
        {"nothing bought", {}, {}, 120},
        {"jukebox and flowers", {keys::shopItem(2), keys::shopItem(3)}, {}, 133},
        {"everything", {keys::shopItem(1), keys::shopItem(2), keys::shopItem(3)}, {}, 135},
        {"the UI shop gives no bonus",
         {},
         {{keys::kBuyItemSeat, 1}, {keys::kBuyItemJuke, 2}, {keys::kBuyItemFlowers, 3}},
         120},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The purchases are stored before the scene's customers and controllers come up. The UI
        // shop entries go into the same settings under other keys, and the payment must not react
        // to them.
        load(kCheese, false, [&](Engine& eng) {
            for (auto& key : k.bought) eng.settings().setInt(key, 1);
            for (auto& [key, v] : k.uiShop) eng.settings().setInt(key, v);
        });
        test::runFrames(*e, 500);  // created 10 s ago
        c->receiveOrder({1, 2, 3, 8});
        EXPECT_EQ(MainGameController::totalMoneyMade, k.paid);
        EXPECT_EQ(test::countLines(e->log().captured(), "FinalMoney: " + std::to_string(k.paid)), 1);
        GameObject* text = moneyText();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->get<TextMeshController>()->myText, "$" + std::to_string(k.paid));
        // The text stands 0.8 in front of the customer's position along z. It is compared before
        // another frame runs, so any later movement of either object does not matter.
        EXPECT_NEAR(distance(text->position(), c->gameObject().position() + Vec3(0, 0, -0.8f)), 0.0f, 1e-5f);
    }
}

// Ties go to the even number: 875 frames are 17.5 s, leaving 12.5, which pays 100 + 12, while 825
// frames leave 13.5 and pay 100 + 14. Rounding halves up would give 113 in the first case, and
// truncating would give 113 in the second.
TEST_F(CustomerServing, HalfSecondsLeftRoundToTheEvenNeighbour) {
    struct Case {
        int createdAt;  // frame of the game clock in which the customer is created
        int frames;     // since the customer was created
        int paid;
    };
    // 12.5, 13.5 and 13 s left; then ties whose two 32-bit clock readings differ by a
    // hair from the half: 15.5 s left after a creation at 13.04 s or 2.04 s, 14.5 s
    // left after one at 0.56 s.
    const Case cases[] = {{0, 875, 112},   {0, 825, 114},   {0, 850, 113},
                          {652, 725, 116}, {102, 725, 116}, {28, 775, 114}};
    for (Case k : cases) {
        SCOPED_TRACE(::testing::Message() << "created in frame " << k.createdAt << ", served " << k.frames << " later");
        // Running the clock before the scene is loaded shifts the creation time, so the same
        // waiting time is measured between different pairs of float readings.
        load(kCheese, false, [&](Engine& eng) { test::runFrames(eng, k.createdAt); });
        // Compared exactly on purpose, as the tie cases depend on the precise float value. The
        // product is formed in double and narrowed once; multiplying by 0.02f could end on a
        // neighbouring float.
        ASSERT_EQ(c->creationTime, static_cast<float>(k.createdAt * 0.02));
        test::runFrames(*e, k.frames);
        c->receiveOrder({1, 2, 3, 8});
        EXPECT_EQ(MainGameController::totalMoneyMade, k.paid);
    }
}

TEST_F(CustomerServing, ACorrectOrderNeverPaysLessThanNothing) {
    load(kCheese, false);
    // Kept in the diner by candy long after its patience would have run out.
    for (int i = 0; i < 7; ++i) {
        // 1000 frames are 20 s, less than the 30 s of patience, so each candy arrives while the
        // customer is still waiting. Seven rounds add up to 140 s.
        test::runFrames(*e, 1000);
        c->receiveCandy();
    }
    ASSERT_FALSE(c->isLeaving);
    // The sum would come to -10. Starting from 40 makes a deduction visible as 30, while a payment
    // held at zero leaves 40 and is still logged and shown as $0.
    MainGameController::totalMoneyMade = 40;
    c->receiveOrder({1, 2, 3, 8});  // 30 - 140 s left + 100
    EXPECT_EQ(MainGameController::totalMoneyMade, 40);
    EXPECT_EQ(test::countLines(e->log().captured(), "FinalMoney: 0"), 1);
    EXPECT_EQ(moneyText()->get<TextMeshController>()->myText, "$0");
}

TEST_F(CustomerServing, PlateNearTheBubbleCountsCandyNearTheBubbleOnlyDoesNot) {
    load(kCheese, false);
    test::runUntil(
        *e, [&] { return c->isOnSeat; }, 1000);
    GameObject* plate = e->findWithTag("serverPlate");
    ASSERT_EQ(c->deliveryPlate.get(), plate);
    const Vec3 bubble = c->requestBubble->position();
    // Makes the two spots distinguishable: with more than 2 units between bubble and body,
    // something placed at the bubble cannot count as close to the body by accident.
    ASSERT_GT(distance(bubble, c->gameObject().position()), 2.0f);

    // Set by hand in place of a player carrying the plate.
    PlateController::canDeliverOrder = true;
    plate->setPosition(bubble + Vec3(0.5f, 0, 0));
    test::runFrames(*e, 1);
    EXPECT_TRUE(c->isCloseEnoughToDelivery);
    // The plate is 0.5 from the bubble but more than 1.5 from the body, so a value above 1 shows
    // that the recorded distance is not the one to the bubble, even though the bubble made the
    // plate count as close.
    EXPECT_GT(c->distanceToDelivery, 1.0f);
    EXPECT_EQ(tintOf(c), kGrey);
    plate->setPosition(Vec3(0.5f, -2.7f, 0));
    test::runFrames(*e, 1);
    EXPECT_FALSE(c->isCloseEnoughToDelivery);
    EXPECT_EQ(tintOf(c), kWhite);
    // Cleared before the candy part, so that the grey tint seen below can come only from the
    // candy.
    PlateController::canDeliverOrder = false;

    CandyController::canDeliverCandy = true;
    GameObject* candy = e->createObject("DeliveryCandy");
    candy->setTag("deliveryCandy");
    // Exactly on the bubble, the best possible spot if candy were measured the way the plate is.
    candy->setPosition(bubble);
    test::runFrames(*e, 1);
    EXPECT_FALSE(c->isCloseEnoughToCandy);
    candy->setPosition(c->gameObject().position() + Vec3(1.5f, 0, 0));
    test::runFrames(*e, 1);
    EXPECT_TRUE(c->isCloseEnoughToCandy);
    EXPECT_EQ(tintOf(c), kGrey);
    CandyController::canDeliverCandy = false;
    test::runFrames(*e, 1);
    EXPECT_TRUE(c->isCloseEnoughToCandy);  // kept while nothing is carried
    EXPECT_EQ(tintOf(c), kWhite);          // the mood look replaces the tint
}

TEST_F(CustomerServing, ALeavingCustomerOffersToTakeNeitherPlateNorSideItem) {
    load(kCheese, true);
    test::runUntil(
        *e, [&] { return c->isOnSeat; }, 1000);
    GameObject* plate = e->findWithTag("serverPlate");
    PlateController::canDeliverOrder = true;
    plate->setPosition(c->gameObject().position());
    test::runFrames(*e, 1);
    // Shows that this very position is accepted while the customer is seated, so the refusals
    // below come from its leaving and not from the distance.
    ASSERT_TRUE(c->isCloseEnoughToDelivery);
    // customerSideReq counts from 0 but receiveSideRequest() takes ids from 1. For request 0, id 2
    // means item 1; for requests 1 and 2, id 1 means item 0, so the item is wrong in each case.
    c->receiveSideRequest(c->customerSideReq == 0 ? 2 : 1);  // the wrong side item: it leaves
    EXPECT_TRUE(c->isLeaving);
    // Checked before any frame runs: the flag has to drop within the call itself.
    EXPECT_FALSE(c->isCloseEnoughToDelivery);
    GameObject* item = e->createObject("Side1");
    item->setTag("deliverySideRequest");
    SideRequestsController::canDeliverSideRequest = true;
    // The customer moves off while it leaves, so plate and item are put back onto it before each
    // frame. Otherwise growing distance alone could explain the false flags.
    for (int i = 0; i < 30; ++i) {
        plate->setPosition(c->gameObject().position());
        item->setPosition(c->gameObject().position());
        test::runFrames(*e, 1);
        EXPECT_FALSE(c->isCloseEnoughToDelivery);
        EXPECT_FALSE(c->isCloseEnoughToSideRequest);
        EXPECT_EQ(tintOf(c), kWhite);
    }
}

TEST_F(CustomerServing, ASideItemPutBackOnTheMachineIsLookedUpAgain) {
    load(kCheese, true);
    test::runUntil(
        *e, [&] { return c->isOnSeat; }, 1000);
    SideRequestsController::canDeliverSideRequest = true;
    GameObject* first = e->createObject("Side3");
    first->setTag("deliverySideRequest");
    first->setPosition(Vec3(7, -2.3f, 0));
    test::runFrames(*e, 1);
    // The customer holds on to the item it found, here one too far away to be taken.
    EXPECT_EQ(c->deliverySideRequest.get(), first);
    EXPECT_FALSE(c->isCloseEnoughToSideRequest);
    first->setTag("sideRequest");  // back on the coffee maker
    GameObject* second = e->createObject("Side1");
    second->setTag("deliverySideRequest");
    second->setPosition(c->gameObject().position() + Vec3(1, 0, 0));
    test::runFrames(*e, 1);
    // The first object still exists and has only lost its tag. A reference checked merely for
    // being alive would stay on it and miss the item one unit away.
    EXPECT_EQ(c->deliverySideRequest.get(), second);
    EXPECT_TRUE(c->isCloseEnoughToSideRequest);
}

TEST_F(CustomerServing, CustomersWithoutASideOrderNeverMeasureSideItems) {
    load(kCheese, false);
    SideRequestsController::canDeliverSideRequest = true;
    GameObject* item = e->createObject("Side1");
    item->setTag("deliverySideRequest");
    // At distance zero and with the carry flag set, the missing side order is the one thing left
    // to keep the flag false.
    item->setPosition(c->gameObject().position());
    test::runFrames(*e, 3);
    EXPECT_FALSE(c->isCloseEnoughToSideRequest);
}

TEST_F(CustomerServing, ASideOrderCustomerPaysOnceAfterBothPartsInEitherOrder) {
    for (bool sideFirst : {true, false}) {
        SCOPED_TRACE(sideFirst ? "side item first" : "plate first");
        load(kCheese, true);
        test::runFrames(*e, 500);
        const int side = c->customerSideReq;
        // The index from 0 becomes an id from 1. Each part that is handed over hides its own
        // pictures in the bubble, so the player sees what is still owed.
        auto giveSide = [&] {
            c->receiveSideRequest(side + 1);
            EXPECT_TRUE(c->sideRequestIsFulfilled);
            EXPECT_FALSE(c->sideReq->get<Renderer>()->enabled());
        };
        auto givePlate = [&] {
            c->receiveOrder({1, 2, 3, 8});
            EXPECT_TRUE(c->mainOrderIsFulfilled);
            EXPECT_FALSE(c->productImage->get<Renderer>()->enabled());
            for (const ObjRef& icon : c->helperIngredients) EXPECT_FALSE(icon->get<Renderer>()->enabled());
        };
        if (sideFirst)
            giveSide();
        else
            givePlate();
        EXPECT_EQ(test::clipName(c->get<AudioSource>()), "something_good");
        // Several frames with half the order done, to show that the late step does not pay before
        // both parts are there.
        test::runFrames(*e, 5);
        EXPECT_EQ(MainGameController::totalMoneyMade, 0);
        EXPECT_FALSE(c->isLeaving);
        if (sideFirst)
            givePlate();
        else
            giveSide();
        EXPECT_EQ(MainGameController::totalMoneyMade, 0);  // paid in the next late step
        test::runFrames(*e, 1);
        // 500 + 5 + 1 frames are 10.12 s, leaving 19.88, which rounds to 20 on top of the price of
        // 100; truncation would give 119.
        EXPECT_EQ(MainGameController::totalMoneyMade, 120);  // 10.1 s after creation: 19.9 left
        EXPECT_EQ(paidLines(), 1);
        EXPECT_TRUE(c->isLeaving);
        // The customer is still around with both parts fulfilled, so a late step that did not
        // remember the payment would add to the total again.
        test::runFrames(*e, 60);
        EXPECT_EQ(MainGameController::totalMoneyMade, 120);
        EXPECT_EQ(paidLines(), 1);
        // Both numbers in the log line count from 0, although the call was given side + 1.
        const std::string line = c->gameObject().name() + " received a side-request, ID: " + std::to_string(side) +
                                 " - Original request ID was: " + std::to_string(side);
        EXPECT_EQ(test::countLines(e->log().captured(), line), 1);
    }
}

TEST_F(CustomerServing, AWrongSideItemEndsTheOrderUnpaid) {
    load(kCheese, true);
    // Picks another item while staying within ids 1 to 3: request 0 gives 2, request 1 gives 3,
    // and request 2 falls back to 1.
    const int wrong = c->customerSideReq == 2 ? 1 : c->customerSideReq + 2;
    c->receiveSideRequest(wrong);
    EXPECT_EQ(test::countLines(e->log().captured(), "Order is not correct."), 1);
    EXPECT_TRUE(c->isLeaving);
    EXPECT_EQ(c->moodIndex, 3);
    EXPECT_FALSE(c->sideRequestIsFulfilled);
    c->receiveOrder({1, 2, 3, 8});  // the plate alone never completes the order
    test::runFrames(*e, 5);
    EXPECT_EQ(paidLines(), 0);
    EXPECT_EQ(MainGameController::totalMoneyMade, 0);
}

}  // namespace
}  // namespace sh
