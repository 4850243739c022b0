// The 3D shop: items tapped when the finger lifts; a purchase needs a network
// connection and enough money, takes the price from the balance it checked
// ("coin" and "PlayerMoney" both become the new balance) and reloads the shop,
// which then shows the item green and lets taps pass through it.
#include <gtest/gtest.h>

#include "front_end/settings_keys.h"
#include "front_end/shop_controller.h"
#include "front_end/shop_item_properties.h"
#include "platform/audio/audio.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/system/app_services.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

// Drives the 3D shop through touches in a running engine and checks the settings, the controller's
// state and the scene objects after them. Coins must be stored before the scene loads, because the
// shop takes its balance as it opens; two frames then let it settle. A purchase reloads the scene,
// so the helpers look objects up by name on every call. An ObjRef to "Shop" taken before a tap
// tells the outcomes apart: it turns false once a reload has destroyed that object.
std::unique_ptr<Engine> openShop(int coin) {
    auto e = test::makeEngine();
    e->settings().setInt(keys::kCoin, coin);
    test::loadGameScene(*e, "Shop-vx");
    test::runFrames(*e, 2);
    return e;
}

// The reference dies with the scene, so call this again after a reload instead of keeping the
// result.
ShopController& shop(Engine& e) { return *test::byName(e, "Shop")->get<ShopController>(); }
// One string serves as both the object's name in the scene and its settings key, for example
// "shopItem-1".
int price(Engine& e, int item) { return test::byName(e, keys::shopItem(item))->get<ShopItemProperties>()->itemPrice; }
std::string label(Engine& e, const std::string& path) { return e.world().findByPath(path)->get<TextMesh>()->text; }
void tapItem(Engine& e, int item) { test::tapObject(e, test::byName(e, keys::shopItem(item))); }

// The expected tags are built from each item's own itemPrice, so a price may change in the scene
// as long as its tag changes with it.
TEST(Shop, PriceTagsAndCoinBarShowTheSceneValues) {
    auto e = openShop(1000);
    for (int i = 1; i <= ShopController::kItemCount; ++i)
        EXPECT_EQ(label(*e, "PriceTag-" + std::to_string(i) + "/Price"), "COINS : " + std::to_string(price(*e, i)));
    EXPECT_EQ(label(*e, "CoinBar/Amount"), "Coins: 1000");
    EXPECT_EQ(shop(*e).availableMoney, 1000);
}

TEST(Shop, PurchaseTakesThePriceFromBothBalancesAndReloadsWithTheItemBought) {
    auto e = openShop(1000);
    // The balances expected below rest on this price: 1000 - 300 = 700.
    ASSERT_EQ(price(*e, 1), 300);
    ObjRef visit = test::byName(*e, "Shop")->ref();
    const float before = test::byName(*e, "shopItem-1")->localScale().x;
    tapItem(*e, 1);
    EXPECT_EQ(e->settings().getInt(keys::kPlayerMoney), 700);
    EXPECT_EQ(e->settings().getInt(keys::kCoin), 700);
    EXPECT_EQ(e->settings().getInt(keys::shopItem(1)), 1);
    EXPECT_EQ(shop(*e).saveName, "shopItem-1");
    EXPECT_FALSE(shop(*e).canTap);  // the item animates
    EXPECT_TRUE(test::byName(*e, "Shop")->get<AudioSource>()->isPlaying());
    EXPECT_EQ(label(*e, "CoinBar/Amount"), "Coins: 700");
    e->runFrame();
    EXPECT_GT(test::byName(*e, "shopItem-1")->localScale().x, before);

    test::runFrames(*e, 50);  // 1 s later the shop is loaded again
    EXPECT_FALSE(visit);
    EXPECT_EQ(e->scenes().activeName(), "Shop-vx");
    // The item has to be found again, as the one that was tapped went with the old scene.
    GameObject* item = test::byName(*e, "shopItem-1");
    EXPECT_EQ(item->get<Renderer>()->currentMaterial()->color, (Color{0, 1, 0, 1}));
    EXPECT_FALSE(item->get<BoxCollider>()->enabled());
    EXPECT_EQ(shop(*e).availableMoney, 700);
    RaycastHit hit;
    EXPECT_FALSE(e->physics().pick(test::screenOf(*e, item), hit));

    // The earlier reference is already dead, so a new one is needed to notice a second reload.
    visit = test::byName(*e, "Shop")->ref();
    tapItem(*e, 1);
    // At 0.02 s a frame this is 1.2 s, longer than the reload delay, so a reload wrongly started
    // by the tap would show.
    test::runFrames(*e, 60);
    EXPECT_TRUE(visit);  // nothing bought, nothing reloaded
    EXPECT_EQ(e->settings().getInt(keys::kCoin), 700);
}

TEST(Shop, WithoutANetworkATapDoesNothing) {
    auto e = openShop(5000);
    e->app().setNetworkOverride(false);
    ObjRef visit = test::byName(*e, "Shop")->ref();
    const Vec3 scale = test::byName(*e, "shopItem-2")->localScale();
    tapItem(*e, 2);
    test::runFrames(*e, 60);
    EXPECT_TRUE(visit);
    EXPECT_EQ(test::byName(*e, "shopItem-2")->localScale(), scale);
    EXPECT_FALSE(e->settings().has(keys::shopItem(2)));
    // Asking whether the key exists also catches a write that leaves the amount unchanged, which
    // comparing balances would miss.
    EXPECT_FALSE(e->settings().has(keys::kPlayerMoney));
    EXPECT_EQ(e->settings().getInt(keys::kCoin), 5000);
    EXPECT_TRUE(shop(*e).canTap);
}

TEST(Shop, TooFewCoinsBuyNothing) {
    // One coin below the price of 300, the largest balance that must still be refused.
    auto e = openShop(299);
    tapItem(*e, 1);
    EXPECT_TRUE(shop(*e).canTap);
    EXPECT_FALSE(e->settings().has(keys::shopItem(1)));
    EXPECT_EQ(e->settings().getInt(keys::kCoin), 299);
}

struct TwoPurchases {
    int coin;
    bool secondBought;
    // Coins left after both taps, whether or not the second one bought anything.
    int balance;
};

class ShopTwice : public ::testing::TestWithParam<TwoPurchases> {};

// Item 1 costs 300 and item 2 costs 700. From 1000 the first purchase leaves 700, just enough for
// the second, which ends at 0. From 900 it leaves 600, so the second is refused and 600 stays.
// Checking against the opening balance of 900 would wrongly let the second through.
TEST_P(ShopTwice, TheSecondPurchaseInOneSecondSeesTheReducedBalance) {
    const TwoPurchases& c = GetParam();
    auto e = openShop(c.coin);
    ASSERT_EQ(price(*e, 1) + price(*e, 2), 1000);
    ObjRef visit = test::byName(*e, "Shop")->ref();
    tapItem(*e, 1);
    tapItem(*e, 2);  // while the first item animates: ignored
    EXPECT_FALSE(e->settings().has(keys::shopItem(2)));
    while (!shop(*e).canTap) e->runFrame();
    tapItem(*e, 2);
    // The second tap has to reach the same shop visit. After a reload the balance would have been
    // read afresh, and the test would prove nothing about two purchases in one visit.
    ASSERT_TRUE(visit) << "the reload came before the second tap";
    EXPECT_EQ(e->settings().getInt(keys::shopItem(2)), c.secondBought ? 1 : 0);
    EXPECT_EQ(e->settings().getInt(keys::kCoin), c.balance);
    EXPECT_EQ(e->settings().getInt(keys::kPlayerMoney), c.balance);
    EXPECT_EQ(shop(*e).availableMoney, c.balance);
    test::runFrames(*e, 60);
    EXPECT_FALSE(visit);
    // This is the reloaded controller, so the value shows that the stored balance matches what the
    // old one held.
    EXPECT_EQ(shop(*e).availableMoney, c.balance);
}

INSTANTIATE_TEST_SUITE_P(Shop, ShopTwice,
                         ::testing::Values(TwoPurchases{1000, true, 0}, TwoPurchases{900, false, 600}));

TEST(Shop, ButtonGrowsAndShrinksBackOverAboutFourteenFrames) {
    auto e = openShop(1000);
    GameObject* item = test::byName(*e, "shopItem-1");
    const Vec3 start = item->localScale();
    tapItem(*e, 1);
    float largest = 0;
    // The count also caps the loop at 40, so an animation that never ends fails the last check
    // instead of hanging the test.
    int frames = 0;
    while (!shop(*e).canTap && frames < 40) {
        e->runFrame();
        ++frames;
        largest = std::max(largest, item->localScale().x);
    }
    EXPECT_FLOAT_EQ(largest, start.x * 1.1f);
    EXPECT_FLOAT_EQ(item->localScale().x, start.x);
    EXPECT_FLOAT_EQ(item->localScale().z, start.z);
    EXPECT_LE(frames, 14);
}

// The name rule is enforced while the scene loads: a mismatch throws DataError, and the message
// must give the expected name.
TEST(Shop, AnItemMustBeNamedAfterItsNumber) {
    auto e = test::makeEngine();
    try {
        test::loadFixture(*e, "front2_shop_misnamed");
        FAIL() << "the scene was loaded";
    } catch (const DataError& err) {
        EXPECT_NE(std::string(err.what()).find("must be named \"shopItem-1\""), std::string::npos) << err.what();
    }
}

TEST(Shop, ItsOwnBackButtonReturnsToTheMenuOneSecondAfterTheTap) {
    auto e = test::makeEngine();
    test::loadFixture(*e, "front2_shop_back");
    float askedAt = -1;
    // Records the time of the first frame that ends with a scene load pending. If none is ever
    // requested, askedAt stays -1 and the lower bound below fails.
    e->addFrameEndHook([&] {
        if (askedAt < 0 && e->scenes().loadPending()) askedAt = e->time().time();
    });
    e->runFrame();
    test::tapObject(*e, test::byName(*e, "BackButton"));
    const float tappedAt = e->time().time();
    EXPECT_TRUE(test::byName(*e, "Shop")->get<AudioSource>()->isPlaying());
    EXPECT_FALSE(shop(*e).canTap);
    test::runFrames(*e, 60);
    EXPECT_EQ(e->scenes().activeName(), "Menu-vx");
    EXPECT_GE(askedAt - tappedAt, ShopController::kReloadDelay - 1e-6f);
    // The delay can only be noticed on a frame, so the request may come up to one 0.02 s frame
    // late; 1e-6 absorbs float rounding.
    EXPECT_LT(askedAt - tappedAt, ShopController::kReloadDelay + 0.02f + 1e-6f);
}

// The shipped shop: its back button has one handler, the controller's one-second path.
TEST(Shop, TheShopsBackButtonGivesOneSoundOneAnimationAndLeavesASecondLater) {
    auto e = openShop(0);
    GameObject* back = test::byName(*e, "BackButton");
    const Vec3 rest = back->localScale();
    float askedAt = -1, biggest = 0;
    e->addFrameEndHook([&] {
        if (askedAt < 0 && e->scenes().loadPending()) askedAt = e->time().time();
        // The hook keeps running after the scene changes, when there may be no such button, hence
        // the null check.
        if (GameObject* b = test::byName(*e, "BackButton")) biggest = std::max(biggest, b->localScale().x);
    });
    // Counts sources across the whole world, so a second handler playing the tap sound from
    // another object would raise the count to 2.
    auto tapsPlaying = [&] {
        int n = 0;
        e->world().forEach([&](GameObject& o) {
            if (auto* src = o.get<AudioSource>(); src && src->isPlaying() && src->clip.ptr == e->assets().clip("tap"))
                ++n;
        });
        return n;
    };
    // Press and release go in separate frames so that the state between them can be checked.
    e->input().push({InputEvent::Type::TouchDown, test::screenOf(*e, back)});
    e->runFrame();
    EXPECT_EQ(back->localScale(), rest) << "nothing happens before the finger lifts";
    EXPECT_EQ(tapsPlaying(), 0);
    e->input().push({InputEvent::Type::TouchUp, test::screenOf(*e, back)});
    e->runFrame();
    const float tappedAt = e->time().time();
    EXPECT_EQ(tapsPlaying(), 1);
    test::runFrames(*e, 60);
    EXPECT_EQ(e->scenes().activeName(), "Menu-vx");
    EXPECT_NEAR(biggest, rest.x * 1.1f, 1e-4f) << "one grow-and-shrink, nothing added";
    EXPECT_GE(askedAt - tappedAt, ShopController::kReloadDelay - 1e-6f);
    EXPECT_LT(askedAt - tappedAt, ShopController::kReloadDelay + 0.02f + 1e-6f);
}

// The new scene is already active when the tap returns, with none of the back button's one-second
// wait.
TEST(Shop, ClassicShopButtonOpensTheUiShop) {
    auto e = openShop(0);
    test::tapObject(*e, test::byName(*e, "Btn-ClassicShop"));
    EXPECT_EQ(e->scenes().activeName(), "Shop-ui");
}

}  // namespace
}  // namespace sh
