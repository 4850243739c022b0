// What a customer orders when it is created, and how its bubble shows it.
#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "customers/product_manager.h"
#include "kitchen/product_mover.h"
#include "session/session_helpers.h"
#include "side_orders/side_request_mover.h"

namespace sh {
namespace {

using test::customersOf;

class CustomerOrder : public ::testing::Test {
protected:
    void SetUp() override { test::resetSharedFields(); }
    // Customers made from the template in an otherwise empty diner, their orders counted.
    std::map<int, int> drawProducts(int n, int* withSide = nullptr) {
        // Keyed by customerNeeds, the product index counted from 0. Products that were never
        // ordered have no entry, so the size of the map is the number of different products seen.
        std::map<int, int> counts;
        for (int i = 0; i < n; ++i) {
            CustomerController* c = test::makeCustomer(*e);
            ++counts[c->customerNeeds];
            // The side orders are counted only if the caller passes a counter; -1 stands for no
            // side order.
            if (withSide && c->customerSideReq != -1) ++*withSide;
            // Takes the digits after the prefix, 100 from "Customer_100". A name without a number
            // makes stoi throw, which fails the test.
            const int number = std::stoi(c->customerName.substr(std::string("Customer_").size()));
            EXPECT_GE(number, 100);
            EXPECT_LE(number, 9999);
            EXPECT_EQ(c->gameObject().name(), c->customerName);
            e->destroy(&c->gameObject());
            // A frame runs after the 50th, the 100th customer and so on, not after each one.
            if (i % 50 == 49) test::runFrames(*e, 1);
        }
        return counts;
    }
    std::unique_ptr<Engine> e = test::makeEngine();
};

TEST_F(CustomerOrder, FreePlayOrdersEveryProductAlikeAndIgnoresTheLevelKeys) {
    e->settings().setString(keys::kGameMode, "FREEPLAY");
    // These level keys would allow product 4 alone. They are set so that a free-play order which
    // reads them by mistake fails the check for eight products.
    e->settings().setInt(keys::kAvailableProducts, 1);
    e->settings().setInt(keys::careerProduct(0), 4);
    test::loadFixture(*e, "session_counter");
    int withSide = 0;
    const auto counts = drawProducts(800, &withSide);
    ASSERT_EQ(counts.size(), 8u);
    for (auto [index, n] : counts) {
        EXPECT_GE(index, 0);
        EXPECT_LT(index, 8);
        // 800 orders over 8 products make 100 each on average. The spread of such a count is about
        // 9, so 40 leaves ample room for chance.
        EXPECT_NEAR(n, 100, 40) << "product " << index;
    }
    // Seven in ten of 800 is 560. The limit of 60 is more than four times the usual spread of
    // about 13.
    EXPECT_NEAR(withSide, 560, 60);  // about seven in ten want a side order
}

TEST_F(CustomerOrder, CareerOrdersOnlyTheLevelsProductsByPosition) {
    e->settings().setString(keys::kGameMode, "CAREER");
    e->settings().setInt(keys::kAvailableProducts, 3);
    // Stored product numbers count from 1 and customerNeeds counts from 0, so the stored 3 and 5
    // appear as 2 and 4 below. The settings are written before the scene is loaded, since its
    // customers choose their orders when they are created.
    e->settings().setInt(keys::careerProduct(0), 3);
    e->settings().setInt(keys::careerProduct(1), 5);
    e->settings().setInt(keys::careerProduct(2), 3);
    e->settings().setInt(keys::careerProduct(3), 8);  // left over from a longer level: never read
    test::loadFixture(*e, "session_counter");
    const auto counts = drawProducts(600);
    ASSERT_EQ(counts.size(), 2u);
    // Each of the 3 positions is equally likely. Two of them hold product 3, so it gets two thirds
    // of the 600 orders, 400, and product 5 gets the other 200.
    EXPECT_NEAR(counts.at(2), 400, 50);  // listed twice
    EXPECT_NEAR(counts.at(4), 200, 50);
}

TEST_F(CustomerOrder, CareerProductNumberOutsideTheMenuIsAnErrorAndTheMenuIsUsed) {
    e->settings().setString(keys::kGameMode, "CAREER");
    e->settings().setInt(keys::kAvailableProducts, 2);
    // Both positions are unusable, one too low and one too high, so every order has to fall back
    // to the menu.
    e->settings().setInt(keys::careerProduct(1), 9);  // position 0 missing (reads 0), position 1 beyond the menu
    test::loadFixture(*e, "session_counter");
    const auto counts = drawProducts(200);
    for (auto [index, n] : counts) {
        EXPECT_GE(index, 0);
        EXPECT_LT(index, 8);
    }
    // More than four different products can only come from the whole menu, as the level has just
    // two positions.
    EXPECT_GT(counts.size(), 4u);
    const std::string& log = e->log().captured();
    // Positions are drawn at random, so with 200 customers both bad ones come up and each must be
    // reported with its own key and value.
    EXPECT_NE(
        log.find(": stored \"careerProduct_0\" is 0, not a product number from 1 to 8; ordering from the whole menu"),
        std::string::npos);
    EXPECT_NE(log.find("stored \"careerProduct_1\" is 9, not a product number from 1 to 8"), std::string::npos);
    EXPECT_NE(log.find("error: Customer_"), std::string::npos);
}

TEST_F(CustomerOrder, AFixedOrderOnTheTemplateIsKeptInBothModes) {
    for (const char* mode : {"FREEPLAY", "CAREER"}) {
        // A separate engine for each mode, so the settings and customers of the first round cannot
        // affect the second.
        auto eng = test::makeEngine();
        eng->settings().setString(keys::kGameMode, mode);
        eng->settings().setInt(keys::kAvailableProducts, 1);
        // The only product of the level is number 8, index 7. A fixed order that was overwritten
        // from the level would show 7 instead of 1 or 6.
        eng->settings().setInt(keys::careerProduct(0), 8);
        test::loadFixture(*eng, "session_counter");
        auto all = customersOf(*eng);
        ASSERT_EQ(all.size(), 4u);
        EXPECT_EQ(all[1]->customerNeeds, 1) << mode;
        EXPECT_EQ(all[2]->customerNeeds, 6) << mode;
        EXPECT_EQ(all[1]->productIngredientsIDs, (std::vector<int>{1, 2, 3, 8})) << mode;
    }
}

TEST_F(CustomerOrder, ExactlyPointThreeGivesNoSideOrderAnythingAboveGivesOne) {
    test::loadFixture(*e, "session_counter");
    CustomerController* c = customersOf(*e)[0];
    struct Case {
        float draw;
        bool side;
    };
    // nextafter gives the very next float above 0.3f, so the pair around it proves that the
    // comparison is strict: 0.3 itself gives no side order, one step more gives one.
    for (Case k : {Case{0.0f, false}, Case{0.3f, false}, Case{std::nextafter(0.3f, 1.0f), true}, Case{0.5f, true},
                   Case{1.0f, true}}) {
        c->chooseSideRequest(k.draw);
        EXPECT_EQ(c->customerSideReq != -1, k.side) << "draw " << k.draw;
        // The result is -1 or an index from 0 to 2 into the side orders, also for a draw of
        // exactly 1.0, where scaling the draw could run past the end.
        EXPECT_GE(c->customerSideReq, -1);
        EXPECT_LT(c->customerSideReq, 3);
    }
}

TEST_F(CustomerOrder, OrderLineNamesTheProductAndThePatience) {
    // The seed must give the customer at index 1 a side order, because its customerSideReq is used
    // as an index further down and -1 would lie outside the list.
    auto eng = test::seedWhere("session_counter", 1, [](CustomerController& c) { return c.customerSideReq != -1; });
    ASSERT_TRUE(eng);
    auto all = customersOf(*eng);
    const std::string& log = eng->log().captured();
    const std::string cheese = all[1]->customerName;
    EXPECT_EQ(test::countLines(log, cheese + " would like a Cheeseburger and can wait for 30 seconds"), 1) << log;
    EXPECT_EQ(
        test::countLines(
            log, cheese + " also likes a " +
                     std::string(ProductManager::productName(*all[1]->availableSideReqs[all[1]->customerSideReq].ptr))),
        1)
        << log;
    // Patience is printed without needless zeros: 12.5 here and plain 30 for the others.
    EXPECT_EQ(test::countLines(log, all[3]->customerName + " would like a Salad Burger and can wait for 12.5 seconds"),
              1)
        << log;
    EXPECT_EQ(test::countLines(log, all[0]->customerName + " would like a Test Burger and can wait for 30 seconds"), 1)
        << log;
}

TEST_F(CustomerOrder, BubblePicturesWithAndWithoutASideOrder) {
    for (bool side : {false, true}) {
        SCOPED_TRACE(side ? "with a side order" : "without");
        // Whether a side order comes is random, so a seed is searched for each of the two layouts.
        // The ASSERT after it stops the test if none was found.
        auto eng = test::seedWhere("session_counter", 1,
                                   [&](CustomerController& c) { return (c.customerSideReq != -1) == side; });
        ASSERT_TRUE(eng);
        CustomerController* c = customersOf(*eng)[1];
        GameObject* picture = c->productImage.get();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->name(), "customerNeeds");
        EXPECT_EQ(picture->parent(), c->requestBubble.get());
        EXPECT_FALSE(picture->activeInHierarchy());  // the bubble stays hidden until the customer sits
        const Vec3 marker = c->positionDummy->position();
        // With a side order the product picture moves up by 0.4 to make room for the side picture,
        // which hangs 0.65 below the marker. Alone, it sits on the marker itself.
        EXPECT_NEAR(picture->position().y - marker.y, side ? 0.4f : 0.0f, 1e-4f);
        EXPECT_NEAR(picture->position().x, marker.x, 1e-4f);
        // The size is compared in world scale because the picture is a child of the bubble, whose
        // own scale multiplies the local one.
        const Vec3 s = picture->lossyScale();
        EXPECT_NEAR(s.x, 0.18f, 1e-4f);
        EXPECT_NEAR(s.y, 0.1f, 1e-4f);
        EXPECT_NEAR(s.z, 0.13f, 1e-4f);
        EXPECT_EQ(c->sideReq.get() != nullptr, side);
        if (side) {
            GameObject* sp = c->sideReq.get();
            EXPECT_NEAR(sp->position().y - marker.y, -0.65f, 1e-4f);
            EXPECT_EQ(sp->parent(), c->requestBubble.get());
            // The picture carries the mover component of a real side order, but switched off, so
            // it stays in place in the bubble.
            EXPECT_FALSE(sp->get<SideRequestMover>()->enabled());
            EXPECT_NEAR(sp->lossyScale().x, 0.7f, 1e-4f);
            // The IDs count from 1 and customerSideReq from 0, so index 0 has ID 1.
            EXPECT_EQ(sp->get<SideRequestMover>()->sideReqID, c->customerSideReq + 1);
        }
        EXPECT_FALSE(c->requestBubble->activeSelf());
        EXPECT_FALSE(c->patienceBarFG->activeSelf());
        EXPECT_FALSE(c->patienceBarBG->activeSelf());
    }
}

TEST_F(CustomerOrder, IconsStackBottomFirstAndRepeatADoubleIngredient) {
    test::loadFixture(*e, "session_counter");
    CustomerController* c = customersOf(*e)[2];  // the Double Burger: 1, 2, 2, 3, 8
    // ASSERT, because the loop below reads five icons and five looks by index. The ingredient 2 is
    // listed twice and must give two icons, not one.
    ASSERT_EQ(c->productIngredientsIDs, (std::vector<int>{1, 2, 2, 3, 8}));
    EXPECT_EQ(c->productIngredients, 5);
    ASSERT_EQ(c->helperIngredients.size(), 5u);
    // The patty shows cooked, as the customer wants it.
    const std::vector<std::string> looks = {"ing_bottom_bun", "ing_patty_cooked", "ing_patty_cooked", "ing_cheese",
                                            "ing_top_bun"};
    for (size_t i = 0; i < 5; ++i) {
        GameObject* icon = c->helperIngredients[i].get();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->name(), "helperIngredient #" + std::to_string(i));
        EXPECT_EQ(icon->tag(), "ingIcon");
        EXPECT_EQ(icon->parent(), c->requestBubble.get());
        EXPECT_FALSE(icon->get<ProductMover>()->enabled());
        EXPECT_TRUE(icon->get<Renderer>()->enabled());
        // Icons follow the order of the ingredient list, so both entries with ID 2, at positions 1
        // and 2, show the cooked patty.
        EXPECT_EQ(icon->get<Renderer>()->sharedMaterial->name, looks[i]);
        const Vec3 place = c->helperIngredientDummies[i]->position();
        EXPECT_NEAR(distance(icon->position(), place), 0.0f, 1e-4f);
        if (i > 0) {
            // Each icon must stand higher than the one before it, which puts the bottom bun lowest
            // and the top bun highest.
            EXPECT_GT(icon->position().y, c->helperIngredients[i - 1]->position().y);
        }
    }
}

TEST_F(CustomerOrder, HiddenHelpersExistButAreNeverDrawn) {
    test::loadFixture(*e, "session_counter");
    CustomerController* c = customersOf(*e)[3];
    ASSERT_FALSE(c->showProductIngredientHelpers);
    ASSERT_EQ(c->helperIngredients.size(), 4u);
    // The customer has to sit first: until then the bubble is inactive, and its icons would be
    // inactive in the hierarchy for that reason alone.
    test::runUntil(
        *e, [&] { return c->isOnSeat; }, 1000);
    test::runFrames(*e, 5);
    for (const ObjRef& icon : c->helperIngredients) {
        ASSERT_TRUE(icon);
        // The icons are active objects with a disabled renderer. Code that goes through
        // helperIngredients still finds them, and nothing is drawn even while the bubble is
        // showing.
        EXPECT_TRUE(icon->activeInHierarchy());
        EXPECT_FALSE(icon->get<Renderer>()->enabled());
    }
}

}  // namespace
}  // namespace sh
