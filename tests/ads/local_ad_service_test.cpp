// The local ad service: its settings, its cards and videos on unscaled time,
// the banner strip, and the pointer it takes while a card is up.
#include <gtest/gtest.h>

#include <fstream>

#include "ads/ads_support.h"
#include "front_end/settings_keys.h"
#include "platform/ads/local_ad_view.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "support/run_binary.h"

namespace sh {

// Counts taps on a UI button and records what every mouse-up pick hit ("" for nothing).
class AdsTapProbe : public Component {
    SH_COMPONENT(AdsTapProbe)
public:
    int taps = 0;
    std::vector<std::string> picks;
    void methods(MethodTable& m) override {
        m("Tap", [this] { ++taps; });
    }
    void update() override {
        if (!engine().input().mouseWentUp()) return;
        RaycastHit hit;
        picks.push_back(engine().physics().pick(engine().input().mousePosition(), hit) ? hit.object->name() : "");
    }
};
SH_REGISTER_COMPONENT(AdsTapProbe);

namespace {

using Screen = LocalAdService::FullScreen;
using nlohmann::json;

// Installs the ad settings before the scene loads, then runs one frame. Loads without a delay have
// answered by the time it returns, and that frame already counts towards a longer delay.
std::unique_ptr<Engine> readyEngine(const json& ads, const char* scene = "ads_empty") {
    auto e = test::makeAdsEngine(ads);
    test::loadFixture(*e, scene);
    e->runFrame();
    return e;
}

TEST(LocalAds, SettingsAreCheckedWithMessagesNamingTheKey) {
    const std::pair<json, const char*> cases[] = {
        {{{"fillRate", 2}}, "\"fillRate\" must be a number from 0 to 1"},
        {{{"fillRate", "all"}}, "\"fillRate\" must be a number from 0 to 1 or an object"},
        {{{"loadDelay", {{"interstital", 1}}}}, "\"interstital\" is not a setting"},
        {{{"loadDelay", {{"video", -1}}}}, "\"loadDelay.video\" must be a number of seconds"},
        {{{"videoOutcome", "win"}}, "\"videoOutcome\" must be \"finish\", \"skip\" or \"fail\""},
        {{{"closeAfter", -1}}, "\"closeAfter\" must be a number of seconds"},
        {{{"videoLength", 0}}, "\"videoLength\" must be a number of seconds"},
        {{{"fillrate", 1}}, "\"fillrate\" is not a setting (known: closeAfter, fillRate"},
        {{{"fullScreenMinSeconds", -1}}, "\"fullScreenMinSeconds\" must be a number of seconds from 0"},
        {{{"fullScreenMinSeconds", "2m"}}, "\"fullScreenMinSeconds\" must be a number of seconds from 0"},
        {json("often"), "must be a JSON object"},
    };
    for (const auto& [settings, message] : cases) {
        SCOPED_TRACE(settings.dump());
        auto e = test::makeEngine();
        try {
            test::useLocalAds(*e, settings);
            ADD_FAILURE() << "accepted";
        } catch (const DataError& err) {
            const std::string what = err.what();
            EXPECT_NE(what.find(message), std::string::npos) << what;
            EXPECT_NE(what.find("\"localAds\""), std::string::npos) << what;
        }
    }
}

TEST(LocalAds, DefaultsFillWithinOneSecondAndVideosFinish) {
    auto e = test::makeEngine();
    const LocalAdSettings& s = test::localAds(*e).settings();
    for (const LocalAdFormat* f : {&s.banner, &s.interstitial, &s.rewarded, &s.video}) {
        EXPECT_EQ(f->fillRate, 1.0f);
        EXPECT_LE(f->loadDelay, 1.0f);
    }
    EXPECT_EQ(s.videoOutcome, VideoOutcome::Finish);
    // A null JSON value stands for "nothing given" and yields the defaults, unlike the string
    // "often" above, which is refused.
    EXPECT_EQ(LocalAdSettings::fromJson(json()).videoOutcome, VideoOutcome::Finish);
}

TEST(LocalAds, UnfilledLoadsReportNoFill) {
    // One plain number sets the rate for the formats together, which is why the interstitial and
    // the rewarded video both report no fill below.
    auto e = readyEngine(test::quickAds({{"fillRate", 0}}));
    EXPECT_FALSE(test::manager().adLoaded);
    EXPECT_EQ(test::logCount(*e, "HandleFailedToReceiveAd event received with message: No fill"), 1);
    EXPECT_EQ(test::logCount(*e, "HandleRewardBasedVideoFailedToLoad event received with message: No fill"), 1);
    // Asking for a video that was never filled must leave the screen free rather than open an
    // empty one.
    test::manager().ShowRewarderVideoAd();
    EXPECT_EQ(test::localAds(*e).fullScreen(), Screen::None);
}

TEST(LocalAds, LoadsAnswerAfterTheirDelayInUnscaledTime) {
    auto e = readyEngine(test::quickAds({{"loadDelay", {{"interstitial", 0.5}}}}));
    e->time().setTimeScale(0);
    EXPECT_FALSE(test::manager().adLoaded);
    // A frame lasts 0.02 s. The frame run by readyEngine plus these 23 make 24, or 0.48 s, just
    // short of the 0.5 s delay; one more reaches it.
    test::runFrames(*e, 23);  // 0.48 s of unscaled time
    EXPECT_FALSE(test::manager().adLoaded);
    test::runFrames(*e, 1);  // 0.5 s
    EXPECT_TRUE(test::manager().adLoaded);
}

// A network's card speaks the player's language: its countdown and its words.
TEST(LocalAds, TheCardSpeaksThePlayersLanguage) {
    auto e = test::makeAdsEngine(test::quickAds({{"closeAfter", 2}}));
    e->settings().setString(Engine::kLanguageKey, "fr");
    test::loadFixture(*e, "ads_empty");
    e->runFrame();
    test::manager().ShowInterestitial();
    e->runFrame();
    EXPECT_EQ(test::byName(*e, "AdCountdown")->get<UiText>()->text, "Fermer dans 2");
    const std::string caption = test::byName(*e, "AdCaption")->get<UiText>()->text;
    EXPECT_TRUE(caption.rfind("Mode carrière", 0) == 0 || caption.rfind("Juke-box", 0) == 0) << caption;
    EXPECT_EQ(test::byName(*e, "AdSkipLabel")->get<UiText>()->text, "Passer");
}

TEST(LocalAds, TheCardCountsDownInUnscaledTimeThenItsCloseControlAppears) {
    auto e = readyEngine(test::quickAds({{"closeAfter", 2}}));
    e->time().setTimeScale(0);  // a pause: the card must still close
    test::manager().ShowInterestitial();
    e->runFrame();
    // Both objects are looked up once and kept, since the lookup also finds inactive ones: the
    // close control exists from the start and is merely switched on later.
    GameObject* close = test::byName(*e, "AdClose");
    GameObject* countdown = test::byName(*e, "AdCountdown");
    EXPECT_FALSE(close->activeInHierarchy());
    EXPECT_EQ(countdown->get<UiText>()->text, "Close in 2");
    // Fifty frames are one second, which leaves about one of the two. The text rounds the rest up,
    // so 0.98 s still reads as 1 and the count never shows 0 while waiting here.
    test::runFrames(*e, 50);
    EXPECT_EQ(countdown->get<UiText>()->text, "Close in 1");
    test::tapObject(*e, countdown);  // where the control will be: nothing yet
    EXPECT_EQ(test::localAds(*e).fullScreen(), Screen::Card);
    // About one second, or 50 frames, is left; the limit of 60 gives a little slack but still
    // catches a countdown that stands still at time scale 0.
    ASSERT_TRUE(test::runUntil(*e, 60, [&] { return close->activeInHierarchy(); }));
    EXPECT_FALSE(countdown->activeInHierarchy());
    test::tapObject(*e, close);
    EXPECT_EQ(test::localAds(*e).fullScreen(), Screen::None);
    EXPECT_EQ(test::logCount(*e, "HandleAdClosed event received"), 1);
}

TEST(LocalAds, CardsTakeTurnsAndATapOnOneLeavesTheApplicationOnce) {
    auto e = readyEngine(test::quickAds());
    const HouseAds& inventory = test::localAds(*e).inventory();
    ASSERT_GE(inventory.cards.size(), 2u);
    std::vector<std::string> captions;
    for (int i = 0; i < 2; ++i) {
        // The second round needs an ad to be loaded again after the first card was closed, so each
        // round waits for the manager instead of assuming one is there.
        ASSERT_TRUE(test::runUntil(*e, 600, [&] { return test::manager().adLoaded; }));
        test::manager().ShowInterestitial();
        e->runFrame();
        captions.push_back(test::byName(*e, "AdCaption")->get<UiText>()->text);
        test::tapNamed(*e, "AdCard");
        // The second tap on the same card must add nothing: two cards with two taps each give 2
        // log lines, not 4.
        test::tapNamed(*e, "AdCard");
        test::tapNamed(*e, "AdClose");
    }
    // A new engine starts with the first card of the inventory, and the next show moves on to the
    // second.
    EXPECT_EQ(captions, (std::vector<std::string>{inventory.cards[0].text, inventory.cards[1].text}));
    EXPECT_EQ(test::logCount(*e, "HandleAdLeavingApplication event received"), 2);
}

TEST(LocalAds, AVideoAtItsEndCountsAsTheOutcomeSays) {
    struct Case {
        const char* outcome;
        const char* line;
        bool shown;
    };
    const Case cases[] = {
        {"finish", "Video completed - Offer a reward to the player", true},
        {"skip", "warning: Video was skipped - Do NOT reward the player", true},
        {"fail", "error: Video failed to show", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        auto e = readyEngine(test::quickAds({{"videoOutcome", c.outcome}}));
        ASSERT_TRUE(e->ads().video()->isReady("video"));
        test::manager().ShowvexaAds();
        // With "fail" the video never takes the screen, while "skip" and "finish" both play and
        // differ in what is reported at the end.
        EXPECT_EQ(test::localAds(*e).fullScreen() == Screen::Video, c.shown);
        // The wait ends when the line has been logged exactly once, and the screen must be free
        // again by that same frame.
        ASSERT_TRUE(test::runUntil(*e, 30, [&] { return test::logCount(*e, c.line) == 1; }));
        EXPECT_EQ(test::localAds(*e).fullScreen(), Screen::None);
        // The placement loads again once shown.
        EXPECT_TRUE(test::runUntil(*e, 5, [&] { return e->ads().video()->isReady("video"); }));
    }
}

TEST(LocalAds, TheProgressBarFillsWhileTheVideoPlays) {
    auto e = readyEngine(test::quickAds({{"videoLength", 1}}));
    test::manager().ShowvexaAds();
    UiImage* bar = test::byName(*e, "AdProgress")->get<UiImage>();
    // The full width is read from the bar's background, so the check holds whatever size the view
    // gives it.
    const float full = test::byName(*e, "AdProgressBack")->get<UiImage>()->size.x;
    test::runFrames(*e, 25);  // half a second
    // Half of a one-second video should fill half the width. The tolerance of 3% is one and a half
    // frames of 0.02 s, enough for an update that lands a frame early or late.
    EXPECT_NEAR(bar->size.x, full * 0.5f, full * 0.03f);
    EXPECT_EQ(test::byName(*e, "AdTestTag")->activeInHierarchy(), e->buildSettings()["ads"]["testMode"].get<bool>());
}

TEST(LocalAds, TheBannerAppearsOnceLoadedAndShownAtItsPositionAndSize) {
    auto e = readyEngine(test::quickAds({{"loadDelay", {{"banner", 0.5}}}}));
    // The banner is asked for before its load has answered. The request is remembered, and the
    // strip comes up without a second call.
    test::manager().ShowBanner();
    EXPECT_FALSE(test::localAds(*e).bannerShown());  // still loading
    ASSERT_TRUE(test::runUntil(*e, 30, [&] { return test::localAds(*e).bannerShown(); }));
    GameObject* strip = test::byName(*e, "AdBanner");
    ASSERT_TRUE(strip->activeInHierarchy());
    const Vec4 r = strip->get<UiImage>()->screenRect();  // the template's smart banner at the bottom
    EXPECT_FLOAT_EQ(r.x, 0);
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.z, 1280);
    EXPECT_FLOAT_EQ(r.w, LocalAdView::bannerSize(AdBannerSize::SmartBanner).y);
    test::manager().HideBanner();
    // Hiding takes effect within the call; no frame has to run first.
    EXPECT_FALSE(strip->activeInHierarchy());
}

TEST(LocalAds, ACardTakesThePointerFromPicksAndFromTheUiUnderIt) {
    auto e = readyEngine(test::quickAds(), "ads_under_card");
    auto* probe = test::byName(*e, "Probe")->get<AdsTapProbe>();
    GameObject* under = test::byName(*e, "UnderButton");
    auto tapFloor = [&] {
        test::touchDown(*e, -6, -3);  // beside the button: only the floor's collider is there
        e->runFrame();
        test::touchUp(*e);
        e->runFrame();
    };
    // No card: the button and the pick both work.
    test::tapObject(*e, under);
    tapFloor();
    EXPECT_EQ(probe->taps, 1);
    EXPECT_EQ(probe->picks.back(), "Floor");

    test::manager().ShowInterestitial();
    e->runFrame();
    size_t picks = probe->picks.size();
    test::tapObject(*e, under);  // on the card, right over the button
    tapFloor();
    EXPECT_EQ(probe->taps, 1);
    // The scene is suspended under the card: its components see no tap at all.
    EXPECT_EQ(probe->picks.size(), picks);
    EXPECT_EQ(test::logCount(*e, "HandleAdLeavingApplication event received"), 1);

    // A down and an up on the close control in one frame: the card goes, the tap stays its own.
    const Vec2 close = test::screenOf(*e, test::byName(*e, "AdClose"));
    e->runFrame();  // the finger is off the screen for a frame between two touches
    e->input().push({InputEvent::Type::TouchDown, close});
    e->input().push({InputEvent::Type::TouchUp, close});
    e->runFrame();
    EXPECT_EQ(test::localAds(*e).fullScreen(), Screen::None);
    EXPECT_EQ(probe->picks.size(), picks);
    // The held and released state went through untouched.
    EXPECT_TRUE(e->input().mouseWentUp());
    EXPECT_FALSE(e->input().mouseHeld());

    test::tapObject(*e, under);
    tapFloor();
    EXPECT_EQ(probe->taps, 2);
    EXPECT_EQ(probe->picks.back(), "Floor");

    // A finger put down on the card and lifted after the back key closed it: the
    // release still belongs to the card and picks nothing.
    test::manager().ShowInterestitial();
    e->runFrame();
    test::touchDown(*e, -6, -3);
    e->runFrame();
    e->input().push({InputEvent::Type::KeyDown, Vec2(0), Key::Escape});
    e->runFrame();
    EXPECT_EQ(test::localAds(*e).fullScreen(), Screen::None);
    e->input().push({InputEvent::Type::KeyUp, Vec2(0), Key::Escape});
    e->runFrame();
    picks = probe->picks.size();
    test::touchUp(*e);
    e->runFrame();
    ASSERT_EQ(probe->picks.size(), picks + 1);
    EXPECT_EQ(probe->picks.back(), "");
}

TEST(LocalAds, AGestureBegunOnTheCardStaysOffTheGameAfterTheCardGoes) {
    // A length of 0.1 s is five frames, so the video ends by itself while the finger is still held
    // down.
    auto e = readyEngine(test::quickAds({{"videoLength", 0.1}}), "ads_under_card");
    test::manager().ShowvexaAds();
    const Vec2 p = Vec2(Camera::main(*e)->worldToScreenPoint(Vec3(-6, -3, 0)));
    e->input().push({InputEvent::Type::TouchDown, p});
    ASSERT_TRUE(test::runUntil(*e, 20, [&] { return test::localAds(*e).fullScreen() == Screen::None; }));
    RaycastHit hit;
    EXPECT_FALSE(e->physics().pick(p, hit));  // the finger that pressed the video is still down
    e->input().push({InputEvent::Type::TouchUp, p});
    e->runFrame();
    // The block outlasts the release by that one frame, so code reacting to the release cannot
    // pick with it. The next frame lifts it, and the same point hits again.
    EXPECT_FALSE(e->physics().pick(p, hit));
    e->runFrame();
    EXPECT_TRUE(e->physics().pick(p, hit));
}

// The shipped inventory names its rewarded placements, and only placements it offers.
TEST(LocalAds, RewardedPlacementsAreListedPlacements) {
    auto e = test::makeEngine();
    const nlohmann::json shipped = e->buildSettings()["houseAds"];
    EXPECT_EQ(HouseAds::fromJson(shipped).rewardedPlacements, std::vector<std::string>{"rewardedVideo"});
    for (const json& bad : {json("rewardedVideo"), json({"rewarded"}), json({1})}) {
        nlohmann::json inventory = shipped;
        inventory["rewardedPlacements"] = bad;
        try {
            HouseAds::fromJson(inventory);
            ADD_FAILURE() << bad.dump() << " accepted";
        } catch (const DataError& err) {
            EXPECT_NE(std::string(err.what()).find("\"rewardedPlacements\""), std::string::npos) << err.what();
        }
    }
}

// Under the cap: one full-screen ad the player did not ask for per window of wall time
// (unscaled: a pause does not stretch it); the interstitial's request stays pending, not
// failed, and the plain placement is not ready until the window has passed; the videos
// the player asks for show inside it.
TEST(LocalAds, TheCapLetsOneFullScreenAdStartPerWindow) {
    auto e = readyEngine(test::quickAds({{"fullScreenMinSeconds", 30}}));
    LocalAdService& ads = test::localAds(*e);
    KorvelSDK& k = test::manager();
    ASSERT_TRUE(test::runUntil(*e, 5, [&] { return k.adLoaded && k.rewardBasedVideo->isLoaded(); }));
    e->time().setTimeScale(0);
    k.ShowInterestitial();
    const int64_t opened = e->time().unscaledMicros();
    e->runFrame();
    ASSERT_EQ(ads.fullScreen(), Screen::Card);
    ads.closeCard();
    ASSERT_TRUE(test::runUntil(*e, 5, [&] { return test::logCount(*e, "HandleAdClosed") == 1; }));

    // Inside the window: the fallback video is not ready and nothing shows.
    EXPECT_FALSE(e->ads().video()->isReady("video"));
    k.ShowInterestitial();
    e->runFrame();
    EXPECT_EQ(ads.fullScreen(), Screen::None);
    EXPECT_EQ(ads.fullScreenShows(), 1);

    // The coin packs' rewarded videos are never held back.
    k.ShowRewarderVideoAd();
    EXPECT_EQ(ads.fullScreen(), Screen::Video);
    ASSERT_TRUE(test::runUntil(*e, 30, [&] { return ads.fullScreen() == Screen::None; }));
    ASSERT_TRUE(e->ads().video()->isReady("rewardedVideo"));
    k.ShowRewarderVideoAdVexaFirst();
    EXPECT_EQ(ads.fullScreen(), Screen::Video);
    ASSERT_TRUE(test::runUntil(*e, 30, [&] { return ads.fullScreen() == Screen::None; }));
    EXPECT_EQ(ads.fullScreenShows(), 3);
    e->time().setTimeScale(1);

    // The manager's new request (10 s of game time after the close) waits for the window's end;
    // it never fails.
    const auto windowEnd = opened + 30'000'000;
    ASSERT_TRUE(test::runUntil(*e, 2000, [&] { return e->time().unscaledMicros() >= windowEnd - 20000; }));
    EXPECT_FALSE(k.adLoaded);
    EXPECT_FALSE(e->ads().video()->isReady("video"));
    e->runFrame();
    EXPECT_EQ(e->time().unscaledMicros(), windowEnd);
    EXPECT_TRUE(k.adLoaded);
    EXPECT_TRUE(e->ads().video()->isReady("video"));
    EXPECT_EQ(test::logCount(*e, "HandleAdLoaded event received"), 2);
    EXPECT_EQ(test::logCount(*e, "HandleFailedToReceiveAd"), 0);
    k.ShowInterestitial();
    e->runFrame();
    EXPECT_EQ(ads.fullScreen(), Screen::Card);
    EXPECT_EQ(ads.fullScreenShows(), 4);
}

// The plain placement opens the window too: an interstitial loaded before it waits.
TEST(LocalAds, UnderTheCapAnInterstitialLoadedBeforeAVideoWaitsForTheWindow) {
    auto e = readyEngine(test::quickAds({{"fullScreenMinSeconds", 10}}));
    LocalAdService& ads = test::localAds(*e);
    KorvelSDK& k = test::manager();
    ASSERT_TRUE(test::runUntil(*e, 5, [&] { return k.adLoaded && e->ads().video()->isReady("video"); }));
    k.ShowvexaAds();
    ASSERT_EQ(ads.fullScreen(), Screen::Video);
    ASSERT_TRUE(test::runUntil(*e, 30, [&] { return ads.fullScreen() == Screen::None; }));
    k.ShowInterestitial();
    e->runFrame();
    EXPECT_EQ(ads.fullScreen(), Screen::None);
    EXPECT_TRUE(k.adLoaded) << "still loaded, for after the window";
    test::runFrames(*e, 500);
    k.ShowInterestitial();
    e->runFrame();
    EXPECT_EQ(ads.fullScreen(), Screen::Card);
    EXPECT_EQ(ads.fullScreenShows(), 2);
}

TEST(LocalAds, TheAdsFileReplacesTheSettingsForOneRun) {
    const std::string ads = test::tempPath("ads-none.json"), settings = test::tempPath("ads-run.db");
    const std::vector<std::string> args = {"--headless", "--scene", "KorvelSDK", "--frames", "5",
                                           "--settings", settings,  "--ads",     ads};
    std::ofstream(ads) << R"({"fillRate": 0, "loadDelay": 0})";
    test::RunResult r = test::runGame(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("HandleFailedToReceiveAd event received with message: No fill"), std::string::npos) << r.err;

    std::ofstream(ads, std::ios::trunc) << R"({"fillRate": 1.5})";
    r = test::runGame(args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("\"fillRate\" must be a number from 0 to 1"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace sh
