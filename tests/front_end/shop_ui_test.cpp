// The UI shop: fixed prices paid from "coin", each item recorded under its own
// marker value, and an item bought once never bought again.
#include <gtest/gtest.h>

#include "front_end/settings_keys.h"
#include "front_end/shopscript.h"
#include "platform/audio/audio.h"
#include "platform/ui/ui.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// The balance is stored before the scene loads, and two frames pass so that the coin bar already
// shows it when a test reads it.
std::unique_ptr<Engine> openShop(int coin) {
    auto e = test::makeEngine();
    e->settings().setInt(keys::kCoin, coin);
    test::loadGameScene(*e, "Shop-ui");
    test::runFrames(*e, 2);
    return e;
}

bool playing(Engine& e, const char* source) { return test::byName(e, source)->get<AudioSource>()->isPlaying(); }
std::string coinBar(Engine& e) { return test::byName(e, "CoinBar")->get<UiText>()->text; }

// One tap on one button. In a refused row coinAfter equals coin and markerAfter is 0, which is
// what getInt gives for a key that was not stored.
struct UiPurchase {
    const char* button;
    int coin;
    const char* key;
    bool bought;
    int coinAfter;
    int markerAfter;
};

class ShopUi : public ::testing::TestWithParam<UiPurchase> {};

TEST_P(ShopUi, PurchasePaysFromCoinAndStoresItsMarker) {
    const UiPurchase& c = GetParam();
    auto e = openShop(c.coin);
    EXPECT_EQ(coinBar(*e), std::to_string(c.coin));
    test::tapObject(*e, test::byName(*e, c.button));
    // The tap sound is expected on a refused purchase too; Checkout is expected only when the item
    // is bought.
    EXPECT_TRUE(playing(*e, "Tap"));
    EXPECT_EQ(playing(*e, "Checkout"), c.bought);
    EXPECT_EQ(e->settings().getInt(keys::kCoin), c.coinAfter);
    EXPECT_EQ(e->settings().has(c.key), c.bought);
    EXPECT_EQ(e->settings().getInt(c.key), c.markerAfter);
    // The store has changed by the end of the tap, but the bar gets one more frame to catch up
    // before it is read.
    e->runFrame();
    EXPECT_EQ(coinBar(*e), std::to_string(c.coinAfter));
    EXPECT_EQ(e->scenes().activeName(), "Shop-ui");
}

// Seat and flowers are tried one coin below the price and exactly at it, so a balance equal to the
// price must buy: 1000 - 1000 leaves 0. The jukebox leaves change: 2500 - 2000 = 500.
INSTANTIATE_TEST_SUITE_P(Shop, ShopUi,
                         ::testing::Values(UiPurchase{"Btn-Seat", 999, keys::kBuyItemSeat, false, 999, 0},
                                           UiPurchase{"Btn-Seat", 1000, keys::kBuyItemSeat, true, 0, 1},
                                           UiPurchase{"Btn-Jukebox", 2500, keys::kBuyItemJuke, true, 500, 2},
                                           UiPurchase{"Btn-Flowers", 1999, keys::kBuyItemFlowers, false, 1999, 0},
                                           UiPurchase{"Btn-Flowers", 2000, keys::kBuyItemFlowers, true, 0, 3}));

TEST(Shop, UiItemIsBoughtOnlyOncePerVisit) {
    auto e = openShop(2500);
    GameObject* seat = test::byName(*e, "Btn-Seat");
    test::tapObject(*e, seat);
    EXPECT_EQ(e->settings().getInt(keys::kCoin), 1500);
    EXPECT_FALSE(seat->get<UiButton>()->interactable);
    // Without this wait the first purchase's sounds could still be playing, and the checks below
    // could not tell which call started them.
    test::runFrames(*e, 30);  // the sounds end
    // Even a direct call (a button that stayed live) pays nothing twice.
    test::byName(*e, "Shop")->get<shopscript>()->purchase_seat();
    EXPECT_TRUE(playing(*e, "Tap"));
    EXPECT_FALSE(playing(*e, "Checkout"));
    // 1500 coins would still cover the seat's 1000, so it is ownership, not the balance, that
    // stops the second purchase.
    EXPECT_EQ(e->settings().getInt(keys::kCoin), 1500);
    EXPECT_EQ(e->settings().getInt(keys::kBuyItemSeat), 1);
}

struct StoredMarker {
    const char* key;
    int value;
    const char* button;
    bool locked;
};

class ShopUiMarkers : public ::testing::TestWithParam<StoredMarker> {};

// Jukebox and flowers are also tried with 1, the seat's marker: a value that is merely nonzero
// does not count as bought, so the button stays live.
TEST_P(ShopUiMarkers, OnlyTheExactMarkerLocksTheButtonOnTheNextVisit) {
    auto e = test::makeEngine();
    e->settings().setInt(GetParam().key, GetParam().value);
    e->settings().setInt(keys::kCoin, 5000);
    test::loadGameScene(*e, "Shop-ui");
    e->runFrame();
    EXPECT_EQ(test::byName(*e, GetParam().button)->get<UiButton>()->interactable, !GetParam().locked);
    EXPECT_NE(e->log().captured().find("5000\n"), std::string::npos);  // the balance, written when the shop starts
}

INSTANTIATE_TEST_SUITE_P(Shop, ShopUiMarkers,
                         ::testing::Values(StoredMarker{keys::kBuyItemSeat, 1, "Btn-Seat", true},
                                           StoredMarker{keys::kBuyItemJuke, 2, "Btn-Jukebox", true},
                                           StoredMarker{keys::kBuyItemJuke, 1, "Btn-Jukebox", false},
                                           StoredMarker{keys::kBuyItemFlowers, 3, "Btn-Flowers", true},
                                           StoredMarker{keys::kBuyItemFlowers, 1, "Btn-Flowers", false}));

}  // namespace
}  // namespace sh
