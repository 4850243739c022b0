// The splash: asks the advertising manager for a banner at once and opens the
// main menu 2 s after it starts.
#include <gtest/gtest.h>

#include "ads/korvel_sdk.h"
#include "front_end/splash_script.h"
#include "platform/ads/local_ad_service.h"
#include "support/engine_fixture.h"

namespace sh {
namespace {

struct LoadTime {
    float time = -1;
    explicit LoadTime(Engine& e) {
        e.addFrameEndHook([this, &e] {
            if (time < 0 && e.scenes().loadPending()) time = e.time().time();
        });
    }
};

TEST(Splash, OpensTheMenuAfterTwoSeconds) {
    auto e = test::makeEngine();
    LoadTime load(*e);
    test::loadGameScene(*e, "Splash");
    const float shownAt = e->time().time();
    while (load.time < 0 && e->frameCount() < 200) e->runFrame();
    EXPECT_EQ(e->scenes().activeName(), "Menu-vx");
    EXPECT_GE(load.time - shownAt, SplashScript::kSplashSeconds - 1e-6f);
    EXPECT_LT(load.time - shownAt, SplashScript::kSplashSeconds + e->time().deltaTime());
}

TEST(Splash, AsksTheManagerThatFollowedFromTheNoticeForABanner) {
    auto e = test::makeEngine();
    test::loadGameScene(*e, "Privacy");
    test::runFrames(*e, 60);  // the notice stays: the banner is loaded but not shown
    ASSERT_NE(KorvelSDK::get(), nullptr);
    EXPECT_FALSE(LocalAdService::of(*e)->bannerShown());
    const ObjRef manager = KorvelSDK::instance;
    test::tapObject(*e, test::byName(*e, "Btn-Continue"));
    ASSERT_EQ(e->scenes().activeName(), "Splash");
    EXPECT_EQ(KorvelSDK::instance, manager);
    EXPECT_TRUE(LocalAdService::of(*e)->bannerShown());
    test::runFrames(*e, 101);
    EXPECT_EQ(e->scenes().activeName(), "Menu-vx");
    EXPECT_EQ(KorvelSDK::instance, manager);
}

}  // namespace
}  // namespace sh
