// One wallet: every credit and debit of coins (the first-start grant, career
// prizes, coin packs, rewarded videos, both shops) lands in "coin" and
// "PlayerMoney" alike, a differing "PlayerMoney" is set to "coin" at start, and
// every coin label shows the balance as it stands and follows it.
#include <filesystem>

#include <gtest/gtest.h>

#include "ads/ads_support.h"
#include "front_end/settings_keys.h"
#include "front_end/wallet.h"
#include "platform/render/render.h"
#include "platform/settings/sqlite_settings_store.h"
#include "platform/ui/ui.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

void expectWallet(Engine& e, int coins) {
    EXPECT_EQ(e.settings().getInt(keys::kCoin), coins);
    EXPECT_EQ(e.settings().getInt(keys::kPlayerMoney), coins);
}
std::string text3d(Engine& e, const std::string& name) { return test::byName(e, name)->get<TextMesh>()->text; }
std::string uiText(Engine& e, const std::string& name) { return test::byName(e, name)->get<UiText>()->text; }

TEST(Wallet, FreshStoreMenuShowsTheFirstStartGrantAndFollowsTheBalance) {
    auto e = test::makeEngine();
    test::loadGameScene(*e, "Menu-vx");
    e->runFrame();
    expectWallet(*e, 100);
    EXPECT_EQ(text3d(*e, "PlayerMoney"), "Coins: $100");
    wallet::add(e->settings(), 250);  // paid in while the menu shows
    e->runFrame();
    EXPECT_EQ(text3d(*e, "PlayerMoney"), "Coins: $350");
}

TEST(Wallet, CoinPacksCreditBothKeysAndTheLabelShowsThem) {
    for (auto [pack, coins] : {std::pair{"coinpack_1", 100}, {"coinpack_2", 200}, {"coinpack_3", 300}}) {
        SCOPED_TRACE(pack);
        auto e = test::makeEngine();
        wallet::set(e->settings(), 50);
        test::loadGameScene(*e, "BuyCoinPack-vx");
        test::runFrames(*e, 2);
        EXPECT_EQ(text3d(*e, "PlayerMoney"), "Coins: 50");
        test::tapObject(*e, test::byName(*e, pack));
        e->runFrame();
        expectWallet(*e, 50 + coins);
        EXPECT_EQ(text3d(*e, "PlayerMoney"), "Coins: " + std::to_string(50 + coins));
        EXPECT_EQ(uiText(*e, "CoinBar"), std::to_string(50 + coins));
    }
}

// The second pack's rewarded video is watched on the reloaded screen: its 400
// coins (reward and close) reach the same balance, both labels follow without
// a reload, and the next pack keeps them.
TEST(Wallet, CoinsOfAWatchedVideoShowAndStay) {
    auto e = test::makeAdsEngine(test::quickAds());
    wallet::set(e->settings(), 50);
    test::loadGameScene(*e, "BuyCoinPack-vx");
    ASSERT_TRUE(test::runUntil(
        *e, 100, [&] { return test::manager().rewardBasedVideo && test::manager().rewardBasedVideo->isLoaded(); }));
    test::tapObject(*e, test::byName(*e, "coinpack_2"));
    ASSERT_TRUE(test::runUntil(*e, 100, [&] { return test::logCount(*e, "HandleRewardBasedVideoClosed") == 1; }));
    EXPECT_EQ(test::logCount(*e, "HandleRewardBasedVideoRewarded"), 1);
    e->runFrame();
    expectWallet(*e, 50 + 200 + 400);
    EXPECT_EQ(text3d(*e, "PlayerMoney"), "Coins: 650");
    EXPECT_EQ(uiText(*e, "CoinBar"), "650");
    test::runFrames(*e, 5);
    test::tapObject(*e, test::byName(*e, "coinpack_1"));
    e->runFrame();
    EXPECT_GE(e->settings().getInt(keys::kCoin), 650 + 100) << "the video's coins are kept";
    EXPECT_EQ(e->settings().getInt(keys::kCoin), e->settings().getInt(keys::kPlayerMoney));
}

TEST(Wallet, BothShopsDebitBothKeys) {
    {
        auto e = test::makeEngine();
        wallet::set(e->settings(), 2500);
        test::loadGameScene(*e, "Shop-ui");
        test::runFrames(*e, 2);
        test::tapObject(*e, test::byName(*e, "Btn-Jukebox"));
        expectWallet(*e, 500);
    }
    {
        auto e = test::makeEngine();
        wallet::set(e->settings(), 1000);
        test::loadGameScene(*e, "Shop-vx");
        test::runFrames(*e, 2);
        test::tapObject(*e, test::byName(*e, "shopItem-1"));
        expectWallet(*e, 700);
        e->runFrame();
        EXPECT_EQ(e->world().findByPath("CoinBar/Amount")->get<TextMesh>()->text, "Coins: 700");
    }
}

// A balance near the top of what the store holds: every credit (coin packs, a rewarded
// video's reward and close, a career prize) stops at the largest balance.
TEST(Wallet, CreditsStopAtTheLargestBalance) {
    constexpr int kTop = INT32_MAX;
    for (auto [pack, coins] : {std::pair{"coinpack_1", 100}, {"coinpack_2", 200}, {"coinpack_3", 300}}) {
        SCOPED_TRACE(pack);
        auto e = test::makeEngine();
        wallet::set(e->settings(), kTop - 50);
        test::loadGameScene(*e, "BuyCoinPack-vx");
        test::runFrames(*e, 2);
        test::tapObject(*e, test::byName(*e, pack));
        e->runFrame();
        expectWallet(*e, kTop);
        EXPECT_EQ(uiText(*e, "CoinBar"), std::to_string(kTop));
    }
    auto e = test::makeAdsEngine(test::quickAds());
    wallet::set(e->settings(), kTop - 250);
    test::loadGameScene(*e, "BuyCoinPack-vx");
    ASSERT_TRUE(test::runUntil(
        *e, 100, [&] { return test::manager().rewardBasedVideo && test::manager().rewardBasedVideo->isLoaded(); }));
    test::manager().ShowRewarderVideoAd();  // the reward and the close pay 200 each
    ASSERT_TRUE(test::runUntil(*e, 100, [&] { return test::logCount(*e, "HandleRewardBasedVideoClosed") == 1; }));
    expectWallet(*e, kTop);
}

TEST(Wallet, AddingSaturatesAndADebitNeverGoesBelowZero) {
    struct Case {
        int balance, coins, after;
    };
    const Case cases[] = {
        {INT32_MAX - 50, 300, INT32_MAX},
        {INT32_MAX, 1, INT32_MAX},
        {INT32_MAX, INT32_MAX, INT32_MAX},
        {INT32_MAX, -1000, INT32_MAX - 1000},
        {100, 250, 350},
        {1000, -300, 700},
        {300, -300, 0},
        {100, -500, 0},
        {0, INT32_MIN, 0},
        // A balance already below 0 (written by --set): a debit leaves it, a credit raises it.
        {-40, -10, -40},
        {INT32_MIN, -1, INT32_MIN},
        {-40, 100, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.balance) + " + " + std::to_string(c.coins));
        auto e = test::makeEngine();
        wallet::set(e->settings(), c.balance);
        EXPECT_EQ(wallet::add(e->settings(), c.coins), c.after);
        expectWallet(*e, c.after);
    }
}

// A store written by an older build: "coin" is the balance.
TEST(Wallet, AtStartADifferingPlayerMoneyIsSetToCoin) {
    struct Case {
        const char* name;
        bool coinStored, moneyStored;
        int coin, money;
        bool moneyAfterStored;
    };
    const Case cases[] = {{"both differ", true, true, 300, 420, true},
                          {"no PlayerMoney", true, false, 250, 0, true},
                          {"no coin", false, true, 0, 90, true},
                          {"fresh store", false, false, 0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = test::tempPath(std::string("wallet-") + c.name + ".db");
        std::filesystem::remove(file);
        {
            SqliteSettingsStore old(file, [](const std::string&) {});
            if (c.coinStored) old.setInt(keys::kCoin, c.coin);
            if (c.moneyStored) old.setInt(keys::kPlayerMoney, c.money);
            old.flush();
        }
        test::EngineOptions o;
        o.settingsPath = file;
        auto e = test::makeEngine(o);
        EXPECT_EQ(e->settings().getInt(keys::kPlayerMoney), c.coin);
        EXPECT_EQ(e->settings().has(keys::kPlayerMoney), c.moneyAfterStored);
        EXPECT_EQ(e->settings().getInt(keys::kCoin), c.coin);
        test::loadGameScene(*e, "BuyCoinPack-vx");
        e->runFrame();
        EXPECT_EQ(text3d(*e, "PlayerMoney"), "Coins: " + std::to_string(c.coin));
    }
}

}  // namespace
}  // namespace sh
