// The banner on the way into a session: free play from the mode selection
// hides it at once; the career path hides it only when a level starts.
#include <gtest/gtest.h>

#include "ads/ads_support.h"
#include "front_end/settings_keys.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

std::unique_ptr<Engine> modeWithBanner() {
    auto e = test::makeAdsEngine(test::quickAds());
    test::loadGameScene(*e, "mode");
    e->runFrame();
    test::manager().ShowBanner();
    EXPECT_TRUE(test::runUntil(*e, 10, [&] { return test::localAds(*e).bannerShown(); }));
    return e;
}

TEST(ModeBanner, FreePlayHidesTheBannerAndStartsTheGame) {
    auto e = modeWithBanner();
    test::tapNamed(*e, "Btn-FreePlay");
    EXPECT_FALSE(test::localAds(*e).bannerShown());
    EXPECT_EQ(e->scenes().activeName(), "Game-vx");
    EXPECT_EQ(e->settings().getString(keys::kGameMode), keys::kModeFreeplay);
}

TEST(ModeBanner, CareerPathHidesTheBannerOnlyWhenALevelStarts) {
    auto e = modeWithBanner();
    test::tapNamed(*e, "Btn-Career");
    ASSERT_EQ(e->scenes().activeName(), "LevelSelection-vx");
    EXPECT_TRUE(test::localAds(*e).bannerShown());
    test::tapNamed(*e, "Level1");
    test::runFrames(*e, 12);  // the level starts 0.25 s after the tap: 13 frames of 0.02 s
    EXPECT_TRUE(test::localAds(*e).bannerShown());
    EXPECT_EQ(e->scenes().activeName(), "LevelSelection-vx");
    e->runFrame();
    EXPECT_FALSE(test::localAds(*e).bannerShown());
    EXPECT_EQ(e->scenes().activeName(), "Game-vx");
}

}  // namespace
}  // namespace sh
