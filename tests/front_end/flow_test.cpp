// The whole game from a fresh store, through the real scenes: the privacy
// notice, the splash, the menu, coins from a pack, a decoration bought in the
// 3D shop, back to the menu, free play, and the game scene showing the
// decoration while a served customer pays its bonus.
#include <gtest/gtest.h>

#include "front_end/flow_support.h"
#include "front_end/settings_keys.h"
#include "platform/settings/settings_store.h"
#include "session/main_game_controller.h"

namespace sh {
namespace {

struct Payment {
    int expected = -1;
    int paid = -1;
};

// Serves one plain customer in the running game scene; the expected amount is
// the product's price, the whole seconds of patience left and `shopBonus`.
Payment serveOne(Engine& e, test::Player& player, int shopBonus) {
    Payment p;
    CustomerController* c = player.waitForPlainCustomer();
    if (!c) return p;
    const ProductManager* product = c->productImage ? c->productImage->get<ProductManager>() : nullptr;
    EXPECT_NE(product, nullptr);
    const int price = product ? product->price : 0;
    const float patience = c->customerPatience, created = c->creationTime;
    float paidAt = -1;
    e.addFrameEndHook([&e, &paidAt] {
        if (paidAt < 0 && test::lastPayment(e.log().captured()) >= 0) paidAt = e.time().time();
    });
    player.serve(*c);
    p.paid = test::lastPayment(e.log().captured());
    if (paidAt >= 0) p.expected = price + static_cast<int>(roundHalfEven(patience - (paidAt - created))) + shopBonus;
    return p;
}

TEST(Flow, ServedCustomerPaysTheDecorationBonus) {
    auto e = test::makeEngine();
    e->settings().setInt(keys::shopItem(1), 1);
    test::loadGameScene(*e, "Game-vx");
    test::Player player(*e);
    const Payment p = serveOne(*e, player, 2);
    EXPECT_GT(p.paid, 0);
    EXPECT_EQ(p.paid, p.expected);
}

bool shown(Engine& e, const std::string& path) {
    GameObject* o = e.world().findByPath(path);
    return o && o->activeInHierarchy();
}

TEST(Flow, FromAFreshStoreToADecoratedDinerThatPaysItsBonus) {
    auto e = test::makeEngine();
    SettingsStore& store = e->settings();
    ASSERT_EQ(e->scenes().buildOrder().front(), "Privacy");
    test::loadGameScene(*e, e->scenes().buildOrder().front());
    test::Player player(*e);

    ASSERT_TRUE(player.tapButton("Btn-Continue"));
    ASSERT_TRUE(player.waitForScene("Splash", 1));
    ASSERT_TRUE(player.waitForScene("Menu-vx", 110));
    EXPECT_EQ(store.getInt(keys::kCoin), 100);  // a fresh store starts with 100

    ASSERT_TRUE(player.tapButton("Btn-BuyCoins"));
    ASSERT_TRUE(player.waitForScene("BuyCoinPack-vx", 1));
    ASSERT_TRUE(player.tapButton("coinpack_3"));
    EXPECT_EQ(store.getInt(keys::kCoin), 400);
    ASSERT_TRUE(player.tapButton("Btn-Back"));
    ASSERT_TRUE(player.waitForScene("Menu-vx", 1));

    ASSERT_TRUE(player.tapButton("Btn-Shop"));
    ASSERT_TRUE(player.waitForScene("Shop-vx", 1));
    ASSERT_TRUE(player.tapThing("shopItem-1"));
    EXPECT_EQ(store.getInt(keys::shopItem(1)), 1);
    // The third pack's rewarded video pays 200 for its reward and 200 when it closes, into the same wallet.
    const int videoCoins = 200 * (test::timesInLog(*e, "HandleRewardBasedVideoRewarded event received") +
                                  test::timesInLog(*e, "HandleRewardBasedVideoClosed event received"));
    EXPECT_EQ(store.getInt(keys::kCoin), 100 + videoCoins);
    EXPECT_EQ(store.getInt(keys::kPlayerMoney), 100 + videoCoins);
    ASSERT_TRUE(player.runUntil([&] { return !test::byName(*e, "shopItem-1")->get<BoxCollider>()->enabled(); }, 60,
                                "the shop to come back with the seat bought"));
    ASSERT_TRUE(player.tapThing("BackButton"));
    ASSERT_TRUE(player.waitForScene("Menu-vx", 60));  // one second after the tap

    ASSERT_TRUE(player.tapButton("Btn-Play"));
    ASSERT_TRUE(player.waitForScene("mode", 1));
    ASSERT_TRUE(player.tapButton("Btn-FreePlay"));
    ASSERT_TRUE(player.waitForScene("Game-vx", 1));
    EXPECT_TRUE(shown(*e, "Diner/ExtraSeat"));
    EXPECT_FALSE(shown(*e, "Diner/Jukebox"));
    EXPECT_FALSE(shown(*e, "Diner/Flowers"));
    EXPECT_EQ(MainGameController::gameMode, keys::kModeFreeplay);

    player.clearAds();
    const Payment p = serveOne(*e, player, 2);
    EXPECT_GT(p.paid, 0);
    EXPECT_EQ(p.paid, p.expected);
    EXPECT_EQ(MainGameController::totalMoneyMade, p.paid);
}

}  // namespace
}  // namespace sh
