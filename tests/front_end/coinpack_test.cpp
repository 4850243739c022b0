// The coin packs: a pack asks for its ad, credits its coins to "coin" at once
// whatever the ad does, and reloads the screen; without a network a pack only
// plays the tap sound. The "Coins: " label shows the wallet and follows it.
#include <gtest/gtest.h>

#include "ads/korvel_sdk.h"
#include "front_end/buycoinscript.h"
#include "front_end/money_controller.h"
#include "front_end/settings_keys.h"
#include "platform/ads/local_ad_service.h"
#include "platform/audio/audio.h"
#include "platform/render/render.h"
#include "platform/system/app_services.h"
#include "platform/ui/ui.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

std::unique_ptr<Engine> openPacks(int coin) {
    auto e = test::makeEngine();
    e->settings().setInt(keys::kCoin, coin);
    test::loadGameScene(*e, "BuyCoinPack-vx");
    test::runFrames(*e, 2);
    return e;
}

void pressKey(Engine& e, Key k) {
    e.input().push({InputEvent::Type::KeyDown, Vec2(0), k});
    e.runFrame();
    e.input().push({InputEvent::Type::KeyUp, Vec2(0), k});
    e.runFrame();
}

std::string coinBar(Engine& e) { return test::byName(e, "CoinBar")->get<UiText>()->text; }

// The sound sources' state in the frame that asks for a scene change.
struct PackWatch {
    bool loadAsked = false;
    bool checkoutPlaying = false;
    explicit PackWatch(Engine& e) {
        e.addFrameEndHook([this, &e] {
            if (loadAsked || !e.scenes().loadPending()) return;
            loadAsked = true;
            checkoutPlaying = test::byName(e, "Checkout")->get<AudioSource>()->isPlaying();
        });
    }
};

struct Pack {
    const char* button;
    int coins;
};

class Coinpack : public ::testing::TestWithParam<Pack> {};

// Tapped in the screen's first frames: no ad has loaded yet.
TEST_P(Coinpack, CreditsAtOnceAndReloads) {
    auto e = openPacks(50);
    PackWatch watch(*e);
    ObjRef visit = test::byName(*e, "CoinPacks")->ref();
    test::tapObject(*e, test::byName(*e, GetParam().button));
    EXPECT_TRUE(watch.loadAsked);
    EXPECT_TRUE(watch.checkoutPlaying);
    EXPECT_FALSE(visit);
    EXPECT_EQ(LocalAdService::of(*e)->fullScreen(), LocalAdService::FullScreen::None);
    EXPECT_EQ(e->scenes().activeName(), "BuyCoinPack-vx");
    EXPECT_EQ(e->settings().getInt(keys::kCoin), 50 + GetParam().coins);
    e->runFrame();
    EXPECT_EQ(coinBar(*e), std::to_string(50 + GetParam().coins));
}

INSTANTIATE_TEST_SUITE_P(Coinpack, Coinpack,
                         ::testing::Values(Pack{"coinpack_1", 100}, Pack{"coinpack_2", 200}, Pack{"coinpack_3", 300}));

TEST_P(Coinpack, CreditsTheSameWhenItsAdShows) {
    auto e = test::makeEngine();
    e->settings().setInt(keys::kCoin, 50);
    test::loadGameScene(*e, "BuyCoinPack-vx");
    test::runFrames(*e, 150);  // the ads have loaded
    ASSERT_NE(KorvelSDK::get(), nullptr);
    EXPECT_EQ(LocalAdService::of(*e)->fullScreen(), LocalAdService::FullScreen::None);
    test::tapObject(*e, test::byName(*e, GetParam().button));
    e->runFrame();
    EXPECT_NE(LocalAdService::of(*e)->fullScreen(), LocalAdService::FullScreen::None);
    EXPECT_EQ(e->settings().getInt(keys::kCoin), 50 + GetParam().coins);
    // The reloaded screen waits under the ad: the back key goes to the ad (a video skips, a
    // card still counting down ignores it), never to the screen's own back control.
    const bool card = LocalAdService::of(*e)->fullScreen() == LocalAdService::FullScreen::Card;
    pressKey(*e, Key::Escape);
    EXPECT_EQ(e->scenes().activeName(), "BuyCoinPack-vx");
    if (card) {
        EXPECT_EQ(LocalAdService::of(*e)->fullScreen(), LocalAdService::FullScreen::Card);
        test::runFrames(*e, 110);  // past the card's countdown
        pressKey(*e, Key::Escape);
    }
    EXPECT_EQ(LocalAdService::of(*e)->fullScreen(), LocalAdService::FullScreen::None);
    e->runFrame();
    EXPECT_EQ(e->scenes().activeName(), "BuyCoinPack-vx");
    // One wallet: a video closed (here skipped) pays its reward on top of the pack.
    const int videoReward = card ? 0 : 200;
    EXPECT_EQ(e->settings().getInt(keys::kCoin), 50 + GetParam().coins + videoReward);
    EXPECT_EQ(coinBar(*e), std::to_string(50 + GetParam().coins + videoReward));
}

TEST(Coinpack, WithoutANetworkOnlyTheTapSoundPlays) {
    auto e = openPacks(50);
    e->app().setNetworkOverride(false);
    ObjRef visit = test::byName(*e, "CoinPacks")->ref();
    for (const char* pack : {"coinpack_1", "coinpack_2", "coinpack_3"}) {
        test::tapObject(*e, test::byName(*e, pack));
        EXPECT_TRUE(test::byName(*e, "Tap")->get<AudioSource>()->isPlaying());
        EXPECT_FALSE(test::byName(*e, "Checkout")->get<AudioSource>()->isPlaying());
        test::runFrames(*e, 20);
    }
    EXPECT_TRUE(visit);
    EXPECT_EQ(e->settings().getInt(keys::kCoin), 50);
    EXPECT_EQ(coinBar(*e), "50");
}

TEST(Coinpack, SecondPackTwiceFromZeroGivesFourHundred) {
    auto e = openPacks(0);
    test::tapObject(*e, test::byName(*e, "coinpack_2"));
    e->runFrame();
    EXPECT_EQ(coinBar(*e), "200");
    test::tapObject(*e, test::byName(*e, "coinpack_2"));
    e->runFrame();
    EXPECT_EQ(coinBar(*e), "400");
    EXPECT_EQ(e->settings().getInt(keys::kCoin), 400);
}

TEST(Coinpack, LabelShowsTheWalletWhichPacksCredit) {
    auto e = test::makeEngine();
    e->settings().setInt(keys::kCoin, 420);
    test::loadGameScene(*e, "BuyCoinPack-vx");
    e->runFrame();
    EXPECT_EQ(test::byName(*e, "PlayerMoney")->get<TextMesh>()->text, "Coins: 420");
    EXPECT_EQ(test::byName(*e, "CoinPacks")->get<MoneyController>()->availableMoney, 420);
    test::tapObject(*e, test::byName(*e, "coinpack_3"));
    e->runFrame();
    EXPECT_EQ(test::byName(*e, "PlayerMoney")->get<TextMesh>()->text, "Coins: 720");
    EXPECT_EQ(e->settings().getInt(keys::kCoin), 720);
    EXPECT_EQ(e->settings().getInt(keys::kPlayerMoney), 720);
}

}  // namespace
}  // namespace sh
