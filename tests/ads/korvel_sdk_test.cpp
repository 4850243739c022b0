// The advertising manager through the real engine and the local ad service:
// one manager per run, the interstitial cycle and its video fallback, rewarded
// videos and their money, removed ads, the reward listener and the outbound links.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ads/ads_support.h"
#include "ads/rewarder_ad.h"
#include "front_end/settings_keys.h"
#include "platform/ads/file_analytics.h"
#include "platform/system/app_services.h"

namespace sh {

// Records, when created, whether the advertising manager already exists.
class AdsManagerProbe : public Component {
    // Placed in a fixture scene to observe the order of creation: its awake runs while the scene
    // loads and notes whether the manager is there by then.
    SH_COMPONENT(AdsManagerProbe)
public:
    // Static, so a test can read it without finding the probe object. It keeps its value between
    // tests, so it must be cleared before the scene loads.
    static inline bool sawManager = false;
    void awake() override { sawManager = KorvelSDK::get() != nullptr; }
};
SH_REGISTER_COMPONENT(AdsManagerProbe);

namespace {

using Screen = LocalAdService::FullScreen;
using nlohmann::json;

// Quick ads, the first scene loaded (which makes the manager) and the first loads answered.
std::unique_ptr<Engine> readyEngine(const json& overrides = json::object(), const test::EngineOptions& o = {}) {
    // The order matters: the settings must be in place before the scene load makes the manager,
    // and the manager must have sent its requests before the frame can answer them.
    auto e = test::makeAdsEngine(test::quickAds(overrides), o);
    test::loadFixture(*e, "ads_empty");
    e->runFrame();
    return e;
}

TEST(KorvelSDK, ExistsBeforeTheComponentsOfWhateverSceneARunStartsIn) {
    auto e = test::makeAdsEngine(test::quickAds());
    // Cleared first, so that a true value can only come from this load.
    AdsManagerProbe::sawManager = false;
    test::loadFixture(*e, "ads_manager_probe");
    EXPECT_TRUE(AdsManagerProbe::sawManager);
    ASSERT_NE(KorvelSDK::get(), nullptr);
    EXPECT_TRUE(KorvelSDK::instance->keepAlive());
    EXPECT_TRUE(e->app().screenKeptOn());
    EXPECT_EQ(test::localAds(*e).metaData("gdpr", "consent"), "true");
    EXPECT_EQ(test::localAds(*e).networkAppId(), e->buildSettings()["ads"]["networkAppId"]);
    EXPECT_EQ(test::localAds(*e).videoGameId(), e->buildSettings()["ads"]["videoGameId"]);
}

TEST(KorvelSDK, ASecondManagerRemovesItselfBeforeItStartsAnything) {
    auto e = readyEngine();
    GameObject* first = KorvelSDK::instance.get();
    ASSERT_NE(first, nullptr);
    // Taken before the second manager appears, to be compared with the count after it.
    const size_t ads = test::localAds(*e).liveAdCount();
    RewardBasedVideoAd& video = e->ads().network()->rewardBasedVideo();
    EXPECT_EQ(ads, 3u);  // banner view, interstitial, rewarded video
    EXPECT_EQ(video.onAdRewarded.count(), 1u);

    test::loadFixture(*e, "ads_second_manager");
    // Checked before any frame runs: the second manager must not take over the instance even for a
    // moment, nor register ads or handlers that would need removing later.
    EXPECT_EQ(KorvelSDK::instance.get(), first);
    EXPECT_EQ(test::localAds(*e).liveAdCount(), ads);  // no second interstitial or banner
    EXPECT_EQ(video.onAdRewarded.count(), 1u);         // no second set of handlers
    // The surplus object is looked for only after a frame, which gives its destruction time to
    // take effect.
    e->runFrame();
    EXPECT_EQ(test::byName(*e, "SecondManager"), nullptr);
    EXPECT_EQ(KorvelSDK::instance.get(), first);
    // One load line in the whole log means that the second manager brought no further ad load.
    EXPECT_EQ(test::logCount(*e, "HandleAdLoaded event received"), 1);
}

TEST(KorvelSDK, AManagerThatGoesLeavesNoHandlerBehind) {
    auto e = readyEngine();
    // The rewarded video belongs to the application and not to the manager, so this reference can
    // still be used after the manager is destroyed.
    RewardBasedVideoAd& video = e->ads().network()->rewardBasedVideo();
    e->destroy(KorvelSDK::instance.get());
    e->runFrame();
    EXPECT_EQ(KorvelSDK::get(), nullptr);
    // The counts are unsigned, so a sum of zero means that each of them is zero.
    EXPECT_EQ(video.onAdLoaded.count() + video.onAdRewarded.count() + video.onAdClosed.count(), 0u);
    EXPECT_EQ(test::localAds(*e).liveAdCount(), 1u);  // only the application's rewarded video
}

TEST(KorvelSDK, InterstitialBeforeItLoadsFallsBackToTheVideoPlacementOnlyWhenReady) {
    struct Case {
        const char* name;
        json ads;
        Screen expected;
    };
    // The 60 s delay keeps the interstitial unloaded for the whole test. The cases differ in the
    // video's fill rate: with 0 no video arrives, so the call must show nothing at all.
    const Case cases[] = {
        {"video placement ready", {{"loadDelay", {{"interstitial", 60}, {"video", 0}}}}, Screen::Video},
        {"nothing ready",
         {{"loadDelay", {{"interstitial", 60}, {"video", 0}}}, {"fillRate", {{"video", 0}}}},
         Screen::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = readyEngine(c.ads);
        // The precondition of both cases: with a loaded interstitial the fallback would not be
        // reached.
        ASSERT_FALSE(test::manager().adLoaded);
        test::manager().ShowInterestitial();
        EXPECT_EQ(test::localAds(*e).fullScreen(), c.expected);
        auto* analytics = dynamic_cast<FileAnalyticsClient*>(e->ads().analytics());
        ASSERT_NE(analytics, nullptr);
        // Only an interstitial that was shown is recorded, so neither the fallback video nor the
        // empty result may leave an event.
        EXPECT_TRUE(analytics->events().empty());
    }
}

// Follows one whole cycle: a card is shown and closed, a video stands in during the wait, and a
// new card is loaded and shown. Quick ads load without delay, so the time measured at the end is
// the manager's own wait.
TEST(KorvelSDK, AfterAClosedInterstitialTheNextTenSecondsFallBackToAVideo) {
    auto e = readyEngine();
    KorvelSDK& k = test::manager();
    ASSERT_TRUE(k.adLoaded);
    k.ShowInterestitial();
    EXPECT_EQ(test::localAds(*e).fullScreen(), Screen::Card);
    EXPECT_TRUE(k.adLoaded);  // until the closed handler runs
    auto* analytics = dynamic_cast<FileAnalyticsClient*>(e->ads().analytics());
    ASSERT_NE(analytics, nullptr);
    EXPECT_EQ(analytics->events(), std::vector<std::string>{"iOS Admob Inerstital : Shown"});
    // The opened handler's line is expected only after a frame has run.
    e->runFrame();
    EXPECT_EQ(test::logCount(*e, "HandleAdOpened event received"), 1);

    test::tapNamed(*e, "AdClose");
    EXPECT_EQ(test::logCount(*e, "HandleAdClosed event received"), 1);
    EXPECT_FALSE(k.adLoaded);
    // Game time, read right after the close, is the start of the ten-second wait.
    const float closedAt = e->time().time();

    k.ShowInterestitial();
    EXPECT_EQ(test::localAds(*e).fullScreen(), Screen::Video);
    test::tapNamed(*e, "AdSkip");

    // The next interstitial is asked for 10 s of game time after the close.
    ASSERT_TRUE(test::runUntil(*e, 600, [&] { return k.adLoaded; }));
    EXPECT_GE(e->time().time() - closedAt, 10.0f);
    // The upper bound leaves 0.1 s for frame steps. If the close came at 3.0 s, the ad must first
    // be seen loaded from 13.0 s up to, but not including, 13.1 s.
    EXPECT_LT(e->time().time() - closedAt, 10.1f);
    k.ShowInterestitial();
    EXPECT_EQ(test::localAds(*e).fullScreen(), Screen::Card);
}

// Starts from 1000 and plays the video both ways. Watched to the end, the money becomes 1400 and
// the separate coin count 200; closed early, the money becomes 1200 and the coins stay at 0.
TEST(KorvelSDK, RewardedVideoPaysFourHundredWatchedAndTwoHundredClosedEarly) {
    struct Case {
        const char* name;
        bool skip;
        int money, coins, rewardedLines;
    };
    const Case cases[] = {{"watched to the end", false, 400, 200, 1}, {"closed early", true, 200, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto e = readyEngine();
        // Only kCoin is filled, yet kPlayerMoney is expected to include the 1000: both keys must
        // end up with the same balance.
        e->settings().setInt(keys::kCoin, 1000);
        // The listener must exist before the show, as it is the one that pays the 200 coins.
        auto* rewarder = e->createObject("Rewarder")->add<Rewarder_Ad>();
        rewarder->ShowRewardedAd();
        EXPECT_TRUE(test::manager().isRewardBasedAd);
        ASSERT_EQ(test::localAds(*e).fullScreen(), Screen::Video);
        e->runFrame();
        if (c.skip) test::tapNamed(*e, "AdSkip");
        // Waiting for the closed line serves both cases, since a skipped video and a finished one
        // both end with it. It also guarantees that the search for "closed" below finds something.
        ASSERT_TRUE(test::runUntil(*e, 30, [&] { return test::logCount(*e, "HandleRewardBasedVideoClosed") == 1; }));
        EXPECT_EQ(test::storedInt(*e, keys::kPlayerMoney), 1000 + c.money);
        EXPECT_EQ(test::storedInt(*e, keys::kCoin), 1000 + c.money) << "one wallet";
        EXPECT_EQ(test::storedInt(*e, keys::kCoins), c.coins);
        EXPECT_EQ(test::logCount(*e, "HandleRewardBasedVideoRewarded event received for 10 coins"), c.rewardedLines);
        const std::string& log = e->log().captured();
        const size_t opened = log.find("HandleRewardBasedVideoOpened event received");
        const size_t started = log.find("HandleRewardBasedVideoStarted event received");
        const size_t closed = log.find("HandleRewardBasedVideoClosed event received");
        // A missing line gives npos, the largest value. If "opened" were missing the first
        // comparison fails, and if "started" were missing the second one does, so the pair checks
        // presence as well as order.
        EXPECT_LT(opened, started);
        EXPECT_LT(started, closed);
        // Closed early there is no rewarded line; the search would return npos and the comparison
        // would fail.
        if (!c.skip) {
            EXPECT_LT(log.find("HandleRewardBasedVideoRewarded"), closed);
        }
        // Requested once at start: the next rewarded show goes to the video service.
        EXPECT_FALSE(e->ads().network()->rewardBasedVideo().isLoaded());
    }
}

// Runs six operations with and without removed ads, each in a fresh engine, so that an ad left
// open by one case cannot count as shown in the next.
TEST(KorvelSDK, RemovedAdsStopOnlyTheBannerAndTheTwoGamePlayAds) {
    struct Case {
        const char* op;
        std::function<void(KorvelSDK&)> call;
        bool isBanner;
        bool stoppedByRemoval;
    };
    const Case cases[] = {
        {"ShowBanner", [](KorvelSDK& k) { k.ShowBanner(); }, true, true},
        {"AdBeforeGamePlay", [](KorvelSDK& k) { k.AdBeforeGamePlay(); }, false, true},
        {"AdOnLevelComplete", [](KorvelSDK& k) { k.AdOnLevelComplete(); }, false, true},
        {"ShowInterestitial", [](KorvelSDK& k) { k.ShowInterestitial(); }, false, false},
        {"ShowVexaAd", [](KorvelSDK& k) { k.ShowVexaAd(); }, false, false},
        {"ShowRewarderVideoAd", [](KorvelSDK& k) { k.ShowRewarderVideoAd(); }, false, false},
    };
    for (const Case& c : cases)
        for (int removed : {0, 1}) {
            SCOPED_TRACE(std::string(c.op) + (removed ? " with ads removed" : ""));
            auto e = readyEngine();
            // Written after the manager has started, so a value the manager had read once at its
            // start would not pass: the choice has to count at the time of the call.
            e->settings().setInt(keys::kRemoveAds, removed);
            c.call(test::manager());
            // A banner does not count as a full-screen ad, so each kind needs its own evidence.
            const bool shown =
                c.isBanner ? test::localAds(*e).bannerShown() : test::localAds(*e).fullScreen() != Screen::None;
            // Nothing may be shown only when both conditions hold. ShowBanner with removed 1
            // expects false; ShowVexaAd with removed 1 still expects true, as does every operation
            // with removed 0.
            EXPECT_EQ(shown, !(removed && c.stoppedByRemoval));
        }
}

TEST(KorvelSDK, RemoveAdsStoresTheChoiceAndTakesTheBannerAway) {
    auto e = readyEngine();
    test::manager().ShowBanner();
    ASSERT_TRUE(test::localAds(*e).bannerShown());
    test::manager().RemoveAds();
    EXPECT_EQ(test::storedInt(*e, keys::kRemoveAds), 1);
    EXPECT_FALSE(test::manager().banner);
    EXPECT_FALSE(test::localAds(*e).bannerShown());
    // The second call shows that the stored choice also blocks later banners, beyond taking down
    // the current one.
    test::manager().ShowBanner();
    EXPECT_FALSE(test::localAds(*e).bannerShown());
}

TEST(KorvelSDK, RewardListenerPaysTwoHundredCoinsWhateverTheResult) {
    for (bool result : {false, true}) {
        SCOPED_TRACE(result);
        auto e = readyEngine();
        e->settings().setInt(keys::kCoins, 50);
        // Calls the listener directly, without a video, so the 50 coins grow to 250 by its payment
        // alone.
        e->createObject("Rewarder")->add<Rewarder_Ad>()->OnGiveReward(result);
        EXPECT_EQ(test::storedInt(*e, keys::kCoins), 250);
        // The newline in the searched text makes sure that nothing follows the result on its line.
        EXPECT_EQ(test::logCount(*e, result ? "Reward GivenTrue\n" : "Reward GivenFalse\n"), 1);
    }
}

TEST(KorvelSDK, RewardListenerCoinsStopAtTheLargestCount) {
    auto e = readyEngine();
    // Only 150 below the limit, so adding 200 would pass it by 50. The sum must stop at INT32_MAX
    // and not wrap to a negative count.
    e->settings().setInt(keys::kCoins, INT32_MAX - 150);
    e->createObject("Rewarder")->add<Rewarder_Ad>()->OnGiveReward(true);
    EXPECT_EQ(test::storedInt(*e, keys::kCoins), INT32_MAX);
}

TEST(KorvelSDK, RewardListenerLeavesTheEventWhenDisabled) {
    auto e = readyEngine();
    GameObject* o = e->createObject("Rewarder");
    o->add<Rewarder_Ad>();
    EXPECT_EQ(test::manager().rewarderVideoEvent.count(), 1u);
    // Deactivating must remove the handler at once: the count is read again with no frame in
    // between.
    o->setActive(false);
    EXPECT_EQ(test::manager().rewarderVideoEvent.count(), 0u);
    // Puts the manager in the state a rewarded show leaves it in, then fires the event. With no
    // listener left, the coins stay at 0.
    test::manager().isRewardBasedAd = true;
    test::manager().FireRewardedVideoEvent(true);
    EXPECT_EQ(test::storedInt(*e, keys::kCoins), 0);
}

TEST(KorvelSDK, EscapesTextLikeAFormThenSpellsSpacesAsPercentTwenty) {
    // Form encoding writes a space as "+", which is then replaced by "%20". A real plus sign has
    // become "%2B" by then, so the replacement cannot touch it. Letters, digits and the marks . _
    // - * pass unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"a b", "a%20b"},           {"Regarding Game\n", "Regarding%20Game%0A"},
        {"a+b", "a%2Bb"},           {"com.stackhouse_diner-2*", "com.stackhouse_diner-2*"},
        {"x&y=z?", "x%26y%3Dz%3F"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(KorvelSDK::MyEscapeURL(in), out) << in;
}

// The configured address is encoded: it can add no header and no recipient to the link.
TEST(KorvelSDK, SendEmailEncodesTheConfiguredAddress) {
    auto e = readyEngine();
    const std::string rest =
        "?subject=" + KorvelSDK::MyEscapeURL(e->buildString("appStoreId")) + "&body=Regarding%20Game%0A";
    // The "@" stays readable while the characters with a meaning in a link are encoded. In
    // "a@b?cc=x" the "?" becomes "%3F", so "cc=x" remains part of the address and does not start a
    // header field; the encoded comma likewise keeps a second recipient out.
    const std::pair<const char*, const char*> cases[] = {
        {"support@stackhouse.example.org", "support@stackhouse.example.org"},
        {"a@b?cc=x", "a@b%3Fcc%3Dx"},
        {"a@b&bcc=c@d", "a@b%26bcc%3Dc@d"},
        {"a b,c@d#e%", "a%20b%2Cc@d%23e%25"},
    };
    for (auto [address, encoded] : cases) {
        SCOPED_TRACE(address);
        // Changed while the manager is already running, so SendEmail has to read the address anew
        // on each call.
        e->overrideBuildSetting("contactAddress", address);
        test::manager().SendEmail();
        ASSERT_FALSE(e->app().openedUrls().empty());
        EXPECT_EQ(e->app().openedUrls().back(), std::string("mailto:") + encoded + rest);
    }
}

TEST(KorvelSDK, OutboundLinksOpenTheBuildsAddressesThroughTheSafeOpener) {
    auto e = readyEngine();
    const std::string store = e->buildString("appStoreId");
    const std::string mail = "mailto:" + e->buildString("contactAddress") +
                             "?subject=" + KorvelSDK::MyEscapeURL(store) + "&body=Regarding%20Game%0A";
    struct Case {
        const char* op;
        std::string url;  // empty: nothing opened
        const char* line;
    };
    // The Twitter entry has an empty address: it opens nothing but must still write its line.
    // SendEmail is the reverse, with a link to open and no line to check.
    const Case cases[] = {
        {"MoreGames", e->buildString("moreGamesUrl"), "Visited more fun link"},
        {"RateUsRUL", e->buildString("storeBaseUrl") + "/store/apps/details?id=" + store, "Visited rate us link"},
        {"FaceBook", e->buildString("socialPageUrl"), "Visited Facebook link"},
        {"Twitter", "", "Visited Twitter link"},
        {"Gmail", e->buildString("socialHomeUrl"), "Visited Gamil link"},
        {"SendEmail", mail, nullptr},
    };
    // The operations are called by name through the manager's method table, so the spellings in
    // the cases, odd ones included, must match the registered names.
    MethodTable ops;
    test::manager().methods(ops);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // All cases share one engine, so each compares with the counts taken just before its call.
        const size_t before = e->app().openedUrls().size();
        const int lines = c.line ? test::logCount(*e, c.line) : 0;
        (*ops.find(c.op))();
        if (c.url.empty()) {
            EXPECT_EQ(e->app().openedUrls().size(), before);
        } else {
            ASSERT_EQ(e->app().openedUrls().size(), before + 1);
            EXPECT_EQ(e->app().openedUrls().back(), c.url);
        }
        if (c.line) {
            EXPECT_EQ(test::logCount(*e, c.line), lines + 1);
        }
    }
}

TEST(KorvelSDK, AnAddressTheOpenerRefusesOpensNothing) {
    auto e = readyEngine();
    // Replaces the address inside the manager with a scheme that the opener refuses.
    test::manager().moreGames = "file:///etc/passwd";
    test::manager().MoreGames();
    EXPECT_TRUE(e->app().openedUrls().empty());
    EXPECT_EQ(test::logCount(*e, "warning: refused to open \"file:///etc/passwd\""), 1);
    // The visit line is written even though the link was refused, so it records the request and
    // not a page that opened.
    EXPECT_EQ(test::logCount(*e, "Visited more fun link"), 1);
}

TEST(KorvelSDK, ShownInterstitialsAreRecordedBesideTheSettingsFile) {
    const std::string store = test::tempPath("ads-analytics-settings.db");
    // The analytics file is expected in the folder of the settings file, so the test derives its
    // path from there.
    const std::string file = (std::filesystem::path(store).parent_path() / "analytics.jsonl").string();
    // A file left by an earlier run would add lines and break the check for a single event.
    std::filesystem::remove(file);
    {
        // The inner block ends the engine's life before the file is read, so the event must have
        // reached the disk by then.
        test::EngineOptions o;
        o.settingsPath = store;
        auto e = readyEngine(json::object(), o);
        test::manager().ShowInterestitial();
    }
    std::ifstream in(file);
    std::string line;
    ASSERT_TRUE(std::getline(in, line)) << file;
    const json event = json::parse(line);
    EXPECT_EQ(event["event"], "iOS Admob Inerstital : Shown");
    EXPECT_TRUE(event["time"].is_string());
    // A second line would mean that one shown interstitial was recorded twice.
    EXPECT_FALSE(std::getline(in, line));
}

}  // namespace
}  // namespace sh
