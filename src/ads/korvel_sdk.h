#pragma once
// The advertising manager: the one long-lived owner of everything the game does
// with ads (a banner, an interstitial, rewarded videos through the ad network and
// the video-ad service) and of the outbound links. Callers reach it through
// KorvelSDK::get(), call a "show" operation and go on; nothing reports failure.
//
// Exactly one lives: it claims `instance` when created and survives scene loads;
// a second one removes itself before it starts a service or subscribes a handler.
// Whatever scene a run starts in, one exists before that scene's components
// start (made from the template "KorvelSDK" when no earlier scene made one).
//
// Ids, addresses and the test flag are build settings (data/build.json "ads",
// "appStoreId", "moreGamesUrl", ...); a scene value, when given, takes precedence.
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ad_clients.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

// Listeners are told `true` when a rewarded video has earned its reward.
using RewarderVideoEvent = AdEvent<bool>;

enum class BannerSize { Banner = 0, MediumRectangle = 1, IABBanner = 2, Leaderboard = 3, SmartBanner = 4 };

class KorvelSDK : public Component {
    SH_COMPONENT(KorvelSDK)
public:
    bool banner = false;
    BannerSize bannerSize = BannerSize::SmartBanner;
    AdPosition bannerPosition = AdPosition::Bottom;
    std::string moreGames;
    std::string bundleIdentifier;
    std::string appid;
    std::string bannerID, interestitialID, admobRewarded;
    std::string vexaIdAndroid;
    bool TestAds = false;
    TemplateRef videoPanelPrefeb;
    std::string moreGamesIOS, rateUsIOS, appidIOS, bannerIdIOS, interestitialIdIOS, admobRewardedIOS, vexaIdIOS;

    // The one live advertising manager (missing before it exists).
    static ObjRef instance;
    static KorvelSDK* get() { return instance ? instance->get<KorvelSDK>() : nullptr; }

    std::unique_ptr<InterstitialAd> interstitial;
    std::unique_ptr<BannerView> bannerView;
    AdRequest request;
    RewarderVideoEvent rewarderVideoEvent;
    bool isRewardBasedAd = false;
    bool adLoaded = false;
    std::string placementIdRewarded = "rewardedVideo";
    std::string placementIdVexa = "video";
    RewardBasedVideoAd* rewardBasedVideo = nullptr;  // the network's, one per application

    void fields(FieldVisitor& f) override;
    void methods(MethodTable& m) override;
    void validate(Validation& v) override;
    void awake() override;
    void start() override;
    void onDestroy() override;

    void ShowBanner();
    void HideBanner();
    void ShowInterestitial();
    void ShowVexaAd();
    void ShowRewarderVideoAd();
    void AdBeforeGamePlay();
    void AdOnLevelComplete();
    void ShowRewarderVideoAdVexaFirst();
    void ShowAdmobRewarded();
    void ShowVexaRewardedAd();
    void ShowvexaAds();
    void HandleShowResult(ShowResult result);
    void FireRewardedVideoEvent(bool result);

    void RequestInterstitial();
    void RequestLateInterstitial();
    void RequestBanner();
    void RequestRewardedVideo();

    void MoreGames();
    void RateUsRUL();
    void FaceBook();
    void Twitter();
    void Gmail();
    void SendEmail();
    // Form-encodes the text (spaces become "+"), then writes every "+" as "%20".
    static std::string MyEscapeURL(const std::string& url);

    void RemoveAds();
    void RemoveAndroidIDs();
    void RemoveITunesIDs();

private:
    void takeBuildSettings();
    void InitializeAdmob();
    void InitializeVexaAds();
    void Admob_Rewarded_Start();
    void showPlacement(const std::string& placement);
    void openAndLog(const std::string& url, const char* line);
    bool adsRemoved();

    bool duplicate_ = false;
    std::vector<int> rewardedTokens_;
};

}  // namespace sh
