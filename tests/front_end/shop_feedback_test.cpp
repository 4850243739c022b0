// What the shops say: an owned item reads "Owned" in both front ends, and a tap
// without enough coins says how many more are needed (and buys nothing).
#include <gtest/gtest.h>

#include "front_end/settings_keys.h"
#include "front_end/shop_feedback.h"
#include "front_end/shop_item_properties.h"
#include "front_end/shopscript.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// Opens either shop with a chosen balance and, if boughtKey is given, an item already owned, then
// reads the words shown on tags, buttons and message lines. Both settings are stored before the
// scene loads, so the shop finds them as it opens. The tests then tap items and compare the text
// with what the settings hold.
std::unique_ptr<Engine> openShop(const char* scene, int coin, const char* boughtKey = nullptr, int marker = 1) {
    auto e = test::makeEngine();
    e->settings().setInt(keys::kCoin, coin);
    if (boughtKey) e->settings().setInt(boughtKey, marker);
    test::loadGameScene(*e, scene);
    test::runFrames(*e, 2);
    return e;
}

std::string text3d(Engine& e, const std::string& path) { return e.world().findByPath(path)->get<TextMesh>()->text; }
// The label sits on the button's first child, so the button must have one and it must carry a
// UiText.
std::string buttonText(Engine& e, const std::string& button) {
    return test::byName(e, button)->children().front()->get<UiText>()->text;
}

// The amount is price minus balance, 300 - 50 = 250; a difference of exactly 1 takes the singular
// "coin".
TEST(ShopFeedback, MoreCoinsNeededCountsWhatIsMissing) {
    auto e = test::makeEngine();
    EXPECT_EQ(moreCoinsNeeded(e->texts(), 300, 50), "You need 250 more coins");
    EXPECT_EQ(moreCoinsNeeded(e->texts(), 1000, 999), "You need 1 more coin");
}

TEST(ShopFeedback, The3dShopShowsOwnedOnABoughtItemsTag) {
    auto e = openShop("Shop-vx", 5000, "shopItem-2");
    EXPECT_EQ(text3d(*e, "PriceTag-2/Price"), kOwnedText);
    EXPECT_EQ(text3d(*e, "PriceTag-1/Price"), "COINS : 300");
    EXPECT_EQ(text3d(*e, "PriceTag-3/Price"), "COINS : 1200");
}

// 700 - 250 = 450 coins are missing. The 130 frames last 2.6 s, by which time the message must be
// empty again.
TEST(ShopFeedback, The3dShopSaysHowManyMoreCoinsAndBuysNothing) {
    auto e = openShop("Shop-vx", 250);
    test::tapObject(*e, test::byName(*e, "shopItem-2"));  // 700
    EXPECT_EQ(text3d(*e, "ShopMessage"), "You need 450 more coins");
    EXPECT_FALSE(e->settings().has(keys::shopItem(2)));
    EXPECT_EQ(e->settings().getInt(keys::kCoin), 250);
    test::runFrames(*e, 130);
    EXPECT_EQ(text3d(*e, "ShopMessage"), "") << "the line goes after a while";
    EXPECT_EQ(e->scenes().activeName(), "Shop-vx");
}

// The jukebox is stored as 2 and a new purchase writes 1, and both must read as owned. The seat's
// label changes right after the tap, without reopening the shop.
TEST(ShopFeedback, TheClassicShopShowsOwnedOnEarlierAndNewPurchases) {
    auto e = openShop("Shop-ui", 2500, keys::kBuyItemJuke, 2);
    EXPECT_EQ(buttonText(*e, "Btn-Jukebox"), kOwnedText);
    EXPECT_EQ(buttonText(*e, "Btn-Seat"), "Extra seat  1000");
    test::tapObject(*e, test::byName(*e, "Btn-Seat"));
    EXPECT_EQ(e->settings().getInt(keys::kBuyItemSeat), 1);
    EXPECT_EQ(buttonText(*e, "Btn-Seat"), kOwnedText);
    EXPECT_FALSE(test::byName(*e, "Btn-Seat")->get<UiButton>()->interactable);
}

// 999 is one coin short of the seat's 1000, which tests the refusal at its limit and the singular
// wording together.
TEST(ShopFeedback, TheClassicShopSaysHowManyMoreCoinsAndBuysNothing) {
    auto e = openShop("Shop-ui", 999);
    test::tapObject(*e, test::byName(*e, "Btn-Seat"));
    EXPECT_EQ(test::byName(*e, "Message")->get<UiText>()->text, "You need 1 more coin");
    EXPECT_EQ(e->settings().getInt(keys::kCoin), 999);
    EXPECT_FALSE(e->settings().has(keys::kBuyItemSeat));
    EXPECT_EQ(buttonText(*e, "Btn-Seat"), "Extra seat  1000");
}

}  // namespace
}  // namespace sh
