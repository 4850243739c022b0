// The splash: asks the advertising manager for a banner at once and opens the
// main menu 2 s after it starts.
#include <gtest/gtest.h>

#include "ads/korvel_sdk.h"
#include "front_end/settings_keys.h"
#include "front_end/splash_script.h"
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

TEST(Splash, StartedWithoutTheAdvertisingManagerItSaysSoAndStillMovesOn) {
    auto e = test::makeEngine();
    test::loadGameScene(*e, "Splash");
    EXPECT_NE(e->log().captured().find("warning: no advertising manager is running"), std::string::npos);
    test::runFrames(*e, 101);
    EXPECT_EQ(e->scenes().activeName(), "Menu-vx");
}

TEST(Splash, FollowsThePassedNoticeWithTheManagerAlive) {
    auto e = test::makeEngine();
    e->settings().setInt(keys::kPolicyAgreed, 1);
    test::loadGameScene(*e, "Privacy");
    e->runFrame();
    ASSERT_EQ(e->scenes().activeName(), "Splash");
    EXPECT_NE(KorvelSDK::get(), nullptr);
    EXPECT_EQ(e->log().captured().find("no advertising manager"), std::string::npos);
    test::runFrames(*e, 101);
    EXPECT_EQ(e->scenes().activeName(), "Menu-vx");
    EXPECT_NE(KorvelSDK::get(), nullptr);
}

}  // namespace
}  // namespace sh
