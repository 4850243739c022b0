// The ad test scene "KorvelSDK": its panel's buttons reach the manager and the
// video service's test component shows whether the placements are ready.
#include <gtest/gtest.h>

#include "ads/ads_support.h"
#include "ads/testing.h"
#include "ads/vexa_ads.h"
#include "platform/system/app_services.h"
#include "platform/ui/ui.h"

namespace sh {
namespace {

using Screen = LocalAdService::FullScreen;

// The ad settings go in before the scene loads, so the first ad requests already meet them. One
// frame then runs before a test looks at the panel.
std::unique_ptr<Engine> testScene(const nlohmann::json& ads = test::quickAds()) {
    auto e = test::makeAdsEngine(ads);
    test::loadGameScene(*e, "KorvelSDK");
    e->runFrame();
    return e;
}

std::string text(Engine& e, const char* name) { return test::byName(e, name)->get<UiText>()->text; }

// The override replaces the whole loadDelay entry of quickAds, so the 0.5 s delay for video leaves
// a stretch in which neither placement is ready. The odd word order of "Video NOT Ad Available" is
// the text the scene shows and has to match exactly.
TEST(AdTestScene, StatusTextsFollowThePlacements) {
    auto e = testScene(test::quickAds({{"loadDelay", {{"video", 0.5}}}}));
    EXPECT_EQ(test::logCount(*e, "Advertiesment Supported\n"), 1);
    EXPECT_EQ(text(*e, "VideoStatus"), "Video NOT Ad Available");
    EXPECT_EQ(text(*e, "RewardedStatus"), "Rewarded Ad NOT Available");
    ASSERT_TRUE(test::runUntil(*e, 40, [&] { return text(*e, "VideoStatus") == "Video Ad Available"; }));
    EXPECT_EQ(text(*e, "RewardedStatus"), "Rewarded Ad Available");
    test::tapNamed(*e, "Btn-VexaVideo");
    EXPECT_EQ(test::localAds(*e).fullScreen(), Screen::Video);
    // A running video uses up the video placement, while the rewarded one stays available: the two
    // are tracked separately.
    EXPECT_EQ(text(*e, "VideoStatus"), "Video NOT Ad Available");
    EXPECT_EQ(text(*e, "RewardedStatus"), "Rewarded Ad Available");
    // The video has to run out by itself, since the completion line is expected below; nothing
    // taps AdSkip here.
    ASSERT_TRUE(test::runUntil(*e, 30, [&] { return test::localAds(*e).fullScreen() == Screen::None; }));
    e->runFrame();
    EXPECT_EQ(test::logCount(*e, "Video completed - Offer a reward to the player"), 1);
}

TEST(AdTestScene, PanelButtonsForwardToTheManager) {
    auto e = testScene();
    test::tapNamed(*e, "Btn-ShowBanner");
    EXPECT_TRUE(test::localAds(*e).bannerShown());
    test::tapNamed(*e, "Btn-HidBanner");
    EXPECT_FALSE(test::localAds(*e).bannerShown());

    test::tapNamed(*e, "Btn-AdBeforeGP");
    EXPECT_EQ(test::localAds(*e).fullScreen(), Screen::Card);
    // The card can be closed at once because quickAds sets closeAfter to 0.
    test::tapNamed(*e, "AdClose");
    test::tapNamed(*e, "Btn-AdoOnLC");  // within 10 s of the close: the video
    EXPECT_EQ(test::localAds(*e).fullScreen(), Screen::Video);
    test::tapNamed(*e, "AdSkip");

    const struct {
        const char* button;
        const char* line;
    } links[] = {{"Btn-MoreGames", "Visited more fun link"},
                 {"Btn-FaceBook", "Visited Facebook link"},
                 {"Btn-Twitter", "Visited Twitter link"}};
    // Each line must occur exactly once in the whole log, so a button that reached two links would
    // fail as well.
    for (auto l : links) {
        test::tapNamed(*e, l.button);
        EXPECT_EQ(test::logCount(*e, l.line), 1) << l.button;
    }
    test::tapNamed(*e, "Btn-Gmail");  // the panel's mail button sends the e-mail
    ASSERT_FALSE(e->app().openedUrls().empty());
    // rfind from position 0 tests only the start of the address; the subject and body that follow
    // are not compared here.
    EXPECT_EQ(e->app().openedUrls().back().rfind("mailto:" + e->buildString("contactAddress"), 0), 0u);
}

TEST(AdTestScene, ReloadButtonLoadsTheTestSceneAgainWithTheSameManager) {
    auto e = testScene();
    GameObject* managerObject = KorvelSDK::instance.get();
    // The reference turns false when its object is destroyed, which shows that the reload replaced
    // the panel. The manager's plain pointer is only compared, and must stay the same.
    ObjRef oldPanel = test::byName(*e, "Testing")->ref();
    test::tapNamed(*e, "Btn-ReloadScene");
    EXPECT_FALSE(oldPanel);
    EXPECT_EQ(e->scenes().activeName(), "KorvelSDK");
    EXPECT_NE(test::byName(*e, "Testing"), nullptr);
    EXPECT_EQ(KorvelSDK::instance.get(), managerObject);
    EXPECT_EQ(Vexa_Ads::instance.get(), test::byName(*e, "VexaAds"));
}

}  // namespace
}  // namespace sh
