#pragma once
// The clients through which the game reaches ad services and analytics.
//
//   AdEvent<Args...>   a multicast event; handlers are removed by the token add() returned
//   AdNetworkClient    banner views, interstitials and the one rewarded video, by ad unit id
//   VideoAdClient      a video service: game id + test flag, consent metadata, placements
//   AnalyticsClient    named custom events
//
// Every client delivers its events on the main thread, between the engine's input
// and the components' steps (see engine/engine.h), never inside the call that caused them:
// a handler may therefore destroy the ad that raised the event.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sh {

template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;
    int add(Handler h) {
        handlers_.push_back({next_, std::move(h)});
        return next_++;
    }
    void remove(int token) {
        std::erase_if(handlers_, [&](const Entry& e) { return e.token == token; });
    }
    size_t count() const { return handlers_.size(); }
    // Handlers run from a copy: one may remove itself or destroy the event's owner.
    void raise(Args... args) const {
        const std::vector<Entry> copy = handlers_;
        for (const Entry& e : copy) e.handler(args...);
    }

private:
    struct Entry {
        int token;
        Handler handler;
    };
    std::vector<Entry> handlers_;
    int next_ = 1;
};

// ---- ad network ----

enum class AdBannerSize { Banner, MediumRectangle, IABBanner, Leaderboard, SmartBanner };
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// A plain ad request: no targeting, no keywords.
struct AdRequest {};

struct AdReward {
    double amount = 0;
    std::string type;
};

// The events every network ad raises: loaded or failed to load, opened, closed,
// and left for another app.
struct AdLifecycleEvents {
    AdEvent<> onAdLoaded;
    AdEvent<const std::string&> onAdFailedToLoad;
    AdEvent<> onAdOpening;
    AdEvent<> onAdClosed;
    AdEvent<> onAdLeavingApplication;
};

class BannerView : public AdLifecycleEvents {
public:
    virtual ~BannerView() = default;  // a destroyed view leaves the screen
    virtual void loadAd(const AdRequest& request) = 0;
    // Shown views appear once loaded; hidden ones stay loaded off screen.
    virtual void show() = 0;
    virtual void hide() = 0;
};

class InterstitialAd : public AdLifecycleEvents {
public:
    virtual ~InterstitialAd() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    // Each interstitial shows once; nothing happens when it is not loaded.
    virtual void show() = 0;
};

class RewardBasedVideoAd : public AdLifecycleEvents {
public:
    virtual ~RewardBasedVideoAd() = default;
    AdEvent<> onAdStarted;
    AdEvent<const AdReward&> onAdRewarded;
    virtual void loadAd(const AdRequest& request, const std::string& adUnitId) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

class AdNetworkClient {
public:
    virtual ~AdNetworkClient() = default;
    virtual void initialize(const std::string& appId) = 0;
    virtual std::unique_ptr<BannerView> createBanner(const std::string& adUnitId, AdBannerSize size,
                                                     AdPosition position) = 0;
    virtual std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
    // The one rewarded-video object of the application (lives as long as the client).
    virtual RewardBasedVideoAd& rewardBasedVideo() = 0;
};

// ---- video-ad service ----

// The numbers are the service's own: failed 0, skipped 1, finished 2.
enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

struct ShowOptions {
    std::function<void(ShowResult)> resultCallback;
};

class VideoAdClient {
public:
    virtual ~VideoAdClient() = default;
    virtual bool isSupported() const = 0;
    // Once per application; later calls change nothing.
    virtual void initialize(const std::string& gameId, bool testMode) = 0;
    virtual bool isInitialized() const = 0;
    // A metadata record (for example "gdpr": "consent" = "true").
    virtual void setMetaData(const std::string& category, const std::string& key, const std::string& value) = 0;
    virtual bool isReady(const std::string& placementId) const = 0;
    // Shows the placement; the result callback reports how it ended (failed at once when not ready).
    virtual void show(const std::string& placementId, const ShowOptions& options) = 0;
};

// ---- analytics ----

class AnalyticsClient {
public:
    virtual ~AnalyticsClient() = default;
    virtual void customEvent(const std::string& name) = 0;
};

}  // namespace sh
