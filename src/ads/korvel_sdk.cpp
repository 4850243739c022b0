/*
 * Runs the game's ads from one object that outlives scene loads. Awake claims the shared instance
 * and fills empty ids from the build settings; start then initialises the ad network and the video
 * service with them and requests an interstitial, a rewarded video and, when enabled, a banner.
 * Several show calls fall back from one source to another, while the ad callbacks update adLoaded,
 * add money to the wallet and raise rewarderVideoEvent. The flag isRewardBasedAd links the two
 * ends: asking for a rewarded video sets it, and it decides whether listeners hear of the result.
 */
#include "ads/korvel_sdk.h"

#include <filesystem>

#include "front_end/settings_keys.h"
#include "front_end/wallet.h"
#include "platform/ads/ad_services.h"
#include "platform/core/number_text.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/settings/settings_store.h"
#include "platform/system/app_services.h"

namespace sh {

ObjRef KorvelSDK::instance;

namespace {

constexpr int kRewardMoney = 200;
// Passed to invoke when an interstitial closes, as the wait before the next one is requested.
constexpr float kInterstitialRetry = 10.0f;

// A number in its default text form: the shortest that reads back the same ("10", "2.5").
std::string numberText(double v) { return formatDouble(v); }

}  // namespace

// The strings are the names the values are visited under, so their spelling has to stay as it is
// even where it looks odd.
void KorvelSDK::fields(FieldVisitor& f) {
    f("banner", banner);
    f("bannerSize", bannerSize);
    f("bannerPosition", bannerPosition);
    f("moreGames", moreGames);
    f("bundleIdentifier", bundleIdentifier);
    f("appid", appid);
    f("bannerID", bannerID);
    f("interestitialID", interestitialID);
    f("admobRewarded", admobRewarded);
    f("vexaIdAndroid", vexaIdAndroid);
    f("TestAds", TestAds);
    f("videoPanelPrefeb", videoPanelPrefeb);
    f("moreGamesIOS", moreGamesIOS);
    f("rateUsIOS", rateUsIOS);
    f("appidIOS", appidIOS);
    f("bannerIdIOS", bannerIdIOS);
    f("interestitialIdIOS", interestitialIdIOS);
    f("admobRewardedIOS", admobRewardedIOS);
    f("vexaIdIOS", vexaIdIOS);
    f("isRewardBasedAd", isRewardBasedAd);
    f("adLoaded", adLoaded);
    f("placementIdRewarded", placementIdRewarded);
    f("placementIdVexa", placementIdVexa);
}

// Operations that can be called by name. RequestLateInterstitial has to stay listed under this
// spelling, because the interstitial's close handler passes the same string to invoke.
void KorvelSDK::methods(MethodTable& m) {
    m("ShowBanner", [this] { ShowBanner(); });
    m("HideBanner", [this] { HideBanner(); });
    m("ShowInterestitial", [this] { ShowInterestitial(); });
    m("ShowVexaAd", [this] { ShowVexaAd(); });
    m("ShowRewarderVideoAd", [this] { ShowRewarderVideoAd(); });
    m("AdBeforeGamePlay", [this] { AdBeforeGamePlay(); });
    m("AdOnLevelComplete", [this] { AdOnLevelComplete(); });
    m("ShowRewarderVideoAdVexaFirst", [this] { ShowRewarderVideoAdVexaFirst(); });
    m("ShowAdmobRewarded", [this] { ShowAdmobRewarded(); });
    m("ShowVexaRewardedAd", [this] { ShowVexaRewardedAd(); });
    m("ShowvexaAds", [this] { ShowvexaAds(); });
    m("RequestInterstitial", [this] { RequestInterstitial(); });
    m("RequestLateInterstitial", [this] { RequestLateInterstitial(); });
    m("MoreGames", [this] { MoreGames(); });
    m("RateUsRUL", [this] { RateUsRUL(); });
    m("FaceBook", [this] { FaceBook(); });
    m("Twitter", [this] { Twitter(); });
    m("Gmail", [this] { Gmail(); });
    m("SendEmail", [this] { SendEmail(); });
    m("RemoveAds", [this] { RemoveAds(); });
    m("RemoveAndroidIDs", [this] { RemoveAndroidIDs(); });
    m("RemoveITunesIDs", [this] { RemoveITunesIDs(); });
}

// RequestBanner hands bannerPosition to the network without a check, so its range is enforced
// here: -1 or 7 fails, 0 and 6 pass. The size is not checked here, since RequestBanner refuses an
// unknown one itself.
void KorvelSDK::validate(Validation& v) {
    const int p = static_cast<int>(bannerPosition);
    if (p < 0 || p > 6)
        v.fail("bannerPosition",
               "must be 0..6 (top, bottom, top-left, top-right, bottom-left, bottom-right, "
               "centre), not " +
                   std::to_string(p));
}

// ---- life ----

void KorvelSDK::takeBuildSettings() {
    const nlohmann::json& b = engine().buildSettings();
    // Fills a field only while it is empty and the key holds a string; a missing or wrongly typed
    // setting leaves the field as it was.
    auto take = [](std::string& field, const nlohmann::json& obj, const char* key) {
        if (field.empty() && obj.is_object() && obj.contains(key) && obj[key].is_string()) field = obj[key];
    };
    const nlohmann::json ads = b.contains("ads") ? b["ads"] : nlohmann::json::object();
    take(appid, ads, "networkAppId");
    take(bannerID, ads, "bannerUnitId");
    take(interestitialID, ads, "interstitialUnitId");
    take(admobRewarded, ads, "rewardedUnitId");
    take(vexaIdAndroid, ads, "videoGameId");
    take(moreGames, b, "moreGamesUrl");
    take(bundleIdentifier, b, "appStoreId");
    // The build can turn test ads on but not off: with testMode false or absent, a TestAds that is
    // already true stays true.
    if (ads.is_object() && ads.contains("testMode") && ads["testMode"].is_boolean() && ads["testMode"].get<bool>())
        TestAds = true;
}

void KorvelSDK::awake() {
    if (instance && instance.get() != &gameObject()) {
        // A manager from an earlier scene lives on: this one goes before it starts anything.
        duplicate_ = true;
        engine().destroy(&gameObject());
        return;
    }
    instance = gameObject().ref();
    // Has to happen before start, which hands these ids to the services.
    takeBuildSettings();
}

// Checks the claim again, since instance may have been emptied or taken by another object after
// awake. The duplicate_ flag keeps a manager that awake has already given up from reaching the
// services if start still runs on it.
void KorvelSDK::start() {
    if (duplicate_) return;
    if (!instance) instance = gameObject().ref();
    if (instance.get() != &gameObject()) {
        duplicate_ = true;
        engine().destroy(&gameObject());
        return;
    }
    engine().dontDestroyOnLoad(&gameObject());
    // The network is initialised before anything is requested from it. In the same way, the
    // consent value below is set before the video service is initialised.
    InitializeAdmob();
    RequestInterstitial();
    if (banner) RequestBanner();
    engine().app().keepScreenOn(true);
    if (VideoAdClient* video = engine().ads().video()) video->setMetaData("gdpr", "consent", "true");
    InitializeVexaAds();
    Admob_Rewarded_Start();
}

// The rewarded video belongs to the network and can outlive this component, and two of its
// handlers capture this, so they have to be removed here. The stored pointer is used only if the
// network still returns that same object; otherwise it is dropped without being touched. The count
// of 7 keeps indexes 0 to 6 in range.
void KorvelSDK::onDestroy() {
    // No handler stays behind on the application's rewarded video.
    if (rewardBasedVideo && engine().ads().network() &&
        &engine().ads().network()->rewardBasedVideo() == rewardBasedVideo && rewardedTokens_.size() == 7) {
        RewardBasedVideoAd& v = *rewardBasedVideo;
        v.onAdLoaded.remove(rewardedTokens_[0]);
        v.onAdFailedToLoad.remove(rewardedTokens_[1]);
        v.onAdOpening.remove(rewardedTokens_[2]);
        v.onAdStarted.remove(rewardedTokens_[3]);
        v.onAdRewarded.remove(rewardedTokens_[4]);
        v.onAdClosed.remove(rewardedTokens_[5]);
        v.onAdLeavingApplication.remove(rewardedTokens_[6]);
    }
    rewardedTokens_.clear();
    rewardBasedVideo = nullptr;
    interstitial.reset();
    bannerView.reset();
    // Only the holder gives up the claim; a duplicate being destroyed leaves the surviving
    // manager's claim in place.
    if (instance.get() == &gameObject()) instance.reset();
}

void KorvelSDK::InitializeAdmob() {
    if (AdNetworkClient* net = engine().ads().network()) net->initialize(appid);
}

void KorvelSDK::InitializeVexaAds() {
    VideoAdClient* video = engine().ads().video();
    if (video && video->isSupported()) video->initialize(vexaIdAndroid, TestAds);
}

void KorvelSDK::Admob_Rewarded_Start() {
    AdNetworkClient* net = engine().ads().network();
    if (!net) return;
    rewardBasedVideo = &net->rewardBasedVideo();
    RewardBasedVideoAd& v = *rewardBasedVideo;
    Log& log = engine().log();
    // Braced initialisers run from left to right, so the tokens are stored in the order written
    // here, and onDestroy removes them by position. Adding or moving a handler means changing the
    // indexes and the count there too. Handlers that only write a line capture the log instead of
    // this.
    rewardedTokens_ = {
        v.onAdLoaded.add([&log] { log.info("HandleRewardBasedVideoLoaded event received"); }),
        v.onAdFailedToLoad.add([&log](const std::string& message) {
            log.info("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
        }),
        v.onAdOpening.add([&log] { log.info("HandleRewardBasedVideoOpened event received"); }),
        v.onAdStarted.add([&log] { log.info("HandleRewardBasedVideoStarted event received"); }),
        v.onAdRewarded.add([this](const AdReward& reward) {
            wallet::add(engine().settings(), kRewardMoney);
            // The amount and type reported by the network are only logged; the wallet gets the
            // fixed kRewardMoney.
            engine().log().info("HandleRewardBasedVideoRewarded event received for " + numberText(reward.amount) + " " +
                                reward.type);
            FireRewardedVideoEvent(true);
        }),
        v.onAdClosed.add([this] {
            wallet::add(engine().settings(), kRewardMoney);
            engine().log().info("HandleRewardBasedVideoClosed event received");
        }),
        v.onAdLeavingApplication.add([&log] { log.info("HandleRewardBasedVideoLeftApplication event received"); }),
    };
    // Requested last, so the handlers are in place before the load can report back.
    RequestRewardedVideo();
}

void KorvelSDK::RequestRewardedVideo() {
    if (rewardBasedVideo) rewardBasedVideo->loadAd(AdRequest{}, admobRewarded);
}

void KorvelSDK::RequestInterstitial() {
    AdNetworkClient* net = engine().ads().network();
    if (!net) return;
    // The assignment destroys an interstitial that is still held. The handlers are then added to
    // the new one before loadAd, so no event of the load is missed.
    interstitial = net->createInterstitial(interestitialID);
    Log& log = engine().log();
    interstitial->onAdLoaded.add([this] {
        engine().log().info("HandleAdLoaded event received");
        adLoaded = true;
    });
    interstitial->onAdFailedToLoad.add([&log](const std::string& message) {
        log.info("HandleFailedToReceiveAd event received with message: " + message);
    });
    interstitial->onAdOpening.add([&log] { log.info("HandleAdOpened event received"); });
    interstitial->onAdClosed.add([this] {
        engine().log().info("HandleAdClosed event received");
        interstitial.reset();
        adLoaded = false;
        // By now the shown ad is gone and adLoaded is false, so ShowInterestitial uses the video
        // service until a new interstitial has loaded.
        invoke("RequestLateInterstitial", kInterstitialRetry);
    });
    interstitial->onAdLeavingApplication.add([&log] { log.info("HandleAdLeavingApplication event received"); });
    request = AdRequest{};
    interstitial->loadAd(request);
}

void KorvelSDK::RequestLateInterstitial() { RequestInterstitial(); }

// start calls this only when banner is set. While bannerView is null, ShowBanner and HideBanner do
// nothing.
void KorvelSDK::RequestBanner() {
    AdNetworkClient* net = engine().ads().network();
    const int size = static_cast<int>(bannerSize);
    if (!net || size < 0 || size > 4) return;  // an unknown size makes no banner view
    bannerView = net->createBanner(bannerID, static_cast<AdBannerSize>(size), bannerPosition);
    bannerView->loadAd(AdRequest{});
}

// ---- showing ----

bool KorvelSDK::adsRemoved() { return engine().settings().getInt(keys::kRemoveAds) == 1; }

void KorvelSDK::ShowBanner() {
    if (adsRemoved()) return;
    if (bannerView) bannerView->show();
}

void KorvelSDK::HideBanner() {
    if (bannerView) bannerView->hide();
}

// Shows the network's interstitial once its load handler has set adLoaded, and a plain video
// otherwise. The analytics event is sent only on the interstitial path. The ad removal setting is
// not read here; AdBeforeGamePlay and AdOnLevelComplete test it before they get this far.
void KorvelSDK::ShowInterestitial() {
    if (!adLoaded) return ShowvexaAds();
    if (interstitial) interstitial->show();
    if (AnalyticsClient* a = engine().ads().analytics()) a->customEvent("iOS Admob Inerstital : Shown");
}

// Goes through ShowInterestitial, so a loaded interstitial comes before a video. ShowvexaAds is
// the call that goes straight to the video service.
void KorvelSDK::ShowVexaAd() { ShowInterestitial(); }

// Ends quietly when there is no video client or the placement is not ready, and then no result
// callback follows.
void KorvelSDK::showPlacement(const std::string& placement) {
    VideoAdClient* video = engine().ads().video();
    if (!video || !video->isReady(placement)) return;
    ShowOptions options;
    // The result finds the manager again: nothing is called on a destroyed one.
    options.resultCallback = [self = gameObject().ref()](ShowResult r) {
        if (GameObject* o = self.get())
            if (auto* k = o->get<KorvelSDK>()) k->HandleShowResult(r);
    };
    video->show(placement, options);
}

void KorvelSDK::ShowvexaAds() { showPlacement(placementIdVexa); }
void KorvelSDK::ShowVexaRewardedAd() { showPlacement(placementIdRewarded); }

// The flag is set before either source is shown, so it is already in place when a result arrives.
// The network's rewarded video comes first, and the video service's rewarded placement is the
// fallback.
void KorvelSDK::ShowRewarderVideoAd() {
    isRewardBasedAd = true;
    if (rewardBasedVideo && rewardBasedVideo->isLoaded())
        rewardBasedVideo->show();
    else
        ShowVexaRewardedAd();
}

// Tries the sources in the opposite order to ShowRewarderVideoAd and sets the flag only once one
// of them is known to be ready. With neither ready, it creates the video panel if the scene
// supplies one.
void KorvelSDK::ShowRewarderVideoAdVexaFirst() {
    VideoAdClient* video = engine().ads().video();
    if (video && video->isReady(placementIdRewarded)) {
        isRewardBasedAd = true;
        ShowVexaRewardedAd();
    } else if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
        isRewardBasedAd = true;
        rewardBasedVideo->show();
    } else if (videoPanelPrefeb) {
        engine().instantiate(videoPanelPrefeb);
    }
}

// Does not touch isRewardBasedAd, so unless an earlier call set it, listeners of
// rewarderVideoEvent are not told about this video. The fallback is the ordinary level-end ad,
// which respects the ad removal setting.
void KorvelSDK::ShowAdmobRewarded() {
    if (rewardBasedVideo && rewardBasedVideo->isLoaded())
        rewardBasedVideo->show();
    else
        AdOnLevelComplete();
}

void KorvelSDK::AdBeforeGamePlay() {
    if (!adsRemoved()) ShowInterestitial();
}

void KorvelSDK::AdOnLevelComplete() {
    if (!adsRemoved()) ShowVexaAd();
}

// Receives results for both placements, rewarded and plain. Only a finished video is passed on,
// and FireRewardedVideoEvent ignores it unless a rewarded video was asked for.
void KorvelSDK::HandleShowResult(ShowResult result) {
    switch (result) {
        case ShowResult::Finished:
            engine().log().info("Video completed - Offer a reward to the player");
            FireRewardedVideoEvent(true);
            break;
        case ShowResult::Skipped: engine().log().warning("Video was skipped - Do NOT reward the player"); break;
        case ShowResult::Failed: engine().log().error("Video failed to show"); break;
    }
}

void KorvelSDK::FireRewardedVideoEvent(bool result) {
    if (!isRewardBasedAd) return;
    // Cleared before the event is raised: one request gives at most one event, and a listener that
    // asks for another rewarded video sets the flag afresh without it being wiped afterwards.
    isRewardBasedAd = false;
    if (rewarderVideoEvent.count() > 0) rewarderVideoEvent.raise(result);
}

// ---- links ----

void KorvelSDK::openAndLog(const std::string& url, const char* line) {
    if (!url.empty()) engine().app().openUrl(url);
    if (line) engine().log().info(line);
}

void KorvelSDK::MoreGames() { openAndLog(moreGames, "Visited more fun link"); }

// With a base of "B" and an identifier of "app" the link is "B/store/apps/details?id=app". If
// either part is empty nothing opens, as half a link would lead nowhere useful.
void KorvelSDK::RateUsRUL() {
    const std::string base = engine().buildString("storeBaseUrl");
    openAndLog(base.empty() || bundleIdentifier.empty() ? "" : base + "/store/apps/details?id=" + bundleIdentifier,
               "Visited rate us link");
}

void KorvelSDK::FaceBook() { openAndLog(engine().buildString("socialPageUrl"), "Visited Facebook link"); }
void KorvelSDK::Twitter() { openAndLog("", "Visited Twitter link"); }
void KorvelSDK::Gmail() { openAndLog(engine().buildString("socialHomeUrl"), "Visited Gamil link"); }

namespace {
// The address goes into the link percent-encoded around its "@"s, so a configured
// value can add no header ("?cc=", "&bcc=") and no second recipient.
std::string mailtoAddress(const std::string& address) {
    std::string out;
    size_t from = 0;
    // Encodes the text before each "@" and puts the "@" back unencoded. For "x@y" the loop adds
    // "x@" and moves from to 2, and the return adds "y". An address without "@" is encoded whole.
    for (size_t at; (at = address.find('@', from)) != std::string::npos; from = at + 1)
        out += AppServices::percentEncode(address.substr(from, at - from)) + "@";
    return out + AppServices::percentEncode(address.substr(from));
}
}  // namespace

void KorvelSDK::SendEmail() {
    const std::string url = "mailto:" + mailtoAddress(engine().buildString("contactAddress")) +
                            "?subject=" + MyEscapeURL(bundleIdentifier) + "&body=" + MyEscapeURL("Regarding Game\n");
    openAndLog(url, nullptr);
}

std::string KorvelSDK::MyEscapeURL(const std::string& url) {
    static const char* kHex = "0123456789ABCDEF";
    std::string form;
    // The bytes are read as unsigned because isalnum is undefined for negative values and the hex
    // digits are found by shifting. A newline, 10, gives digits 0 and 10, hence "%0A".
    for (unsigned char c : url) {
        if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_')
            form += static_cast<char>(c);
        else if (c == ' ')
            form += '+';
        else
            form += {'%', kHex[c >> 4], kHex[c & 15]};
    }
    std::string out;
    // Every "+" left at this point stands for a space, since a literal plus has already become
    // "%2B". "Regarding Game\n" goes from "Regarding+Game%0A" to "Regarding%20Game%0A".
    for (char c : form) out += c == '+' ? std::string("%20") : std::string(1, c);
    return out;
}

// ---- other operations ----

void KorvelSDK::RemoveAds() {
    // The stored 1 is what adsRemoved looks for, so later calls to ShowBanner and the two gated ad
    // calls stop at once. The banner view is hidden but kept.
    engine().settings().setInt(keys::kRemoveAds, 1);
    banner = false;
    HideBanner();
}

// Clears the values in memory only. Afterwards MoreGames and RateUsRUL open nothing, though they
// still log their lines.
void KorvelSDK::RemoveAndroidIDs() {
    bannerID.clear();
    interestitialID.clear();
    moreGames.clear();
    bundleIdentifier.clear();
}

void KorvelSDK::RemoveITunesIDs() {
    bannerIdIOS.clear();
    interestitialIdIOS.clear();
    moreGamesIOS.clear();
}

SH_REGISTER_COMPONENT(KorvelSDK);
// The instance is static and belongs to no single component, so it is visited here and not in
// fields().
SH_REGISTER_SHARED(KorvelSDK, [](FieldVisitor& f) { f("instance", KorvelSDK::instance); });

// Every run has its manager before the first scene's components start, whatever that scene is.
SH_REGISTER_STARTUP(KorvelSDK, [](Engine& e) {
    // The static reference can outlast the engine it was set under.
    KorvelSDK::instance.reset();  // a new engine has no manager yet
    // Data without the template (an engine test's own folder) ships no manager.
    if (!std::filesystem::exists(e.assets().path("templates/KorvelSDK.json"))) return;
    e.scenes().addBeforeLoadHook([&e](const std::string&) {
        // The hook runs again for later loads; a manager that survived the last scene makes it do
        // nothing.
        if (KorvelSDK::get()) return;
        e.instantiate(TemplateRef{e.assets().getTemplate("KorvelSDK")});
    });
});

}  // namespace sh
