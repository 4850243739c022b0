// The two ad clients of the local ad service, the ads they hand out, and the
// startup step that installs them (with the file analytics client) in every engine.
#include "platform/ads/ad_services.h"
#include "platform/ads/file_analytics.h"
#include "platform/ads/local_ad_service.h"
#include "platform/ads/local_ad_view.h"
#include "platform/core/assets.h"
#include "platform/core/registry.h"
#include "platform/core/services.h"
#include "platform/physics/physics.h"

namespace sh {

namespace {

const char* kNoFill = "No fill";

// A banner or an interstitial accepts a load only when Idle. An unfilled load returns there and so
// does a shown rewarded video, while an interstitial ends in Shown and cannot load again. A banner
// goes no further than Loaded, since its visibility is kept apart in wanted_.
enum class AdState { Idle, Loading, Loaded, Shown };

// Registers with the service for as long as it lives, so late events find it gone.
class LocalAd {
protected:
    explicit LocalAd(std::shared_ptr<LocalAdService> s) : svc_(std::move(s)), id_(svc_->registerAd()) {}
    // Unregistering makes the service drop the callbacks still queued for this id; they point into
    // the ad and must not run after it is gone.
    ~LocalAd() { svc_->unregisterAd(id_); }

    // Starts a load of a full-screen ad: filled, it is Loaded and says so;
    // unfilled, it is Idle again (a new load may follow) and says why.
    void loadFullScreen(AdState& state, const LocalAdFormat& format, bool capped, AdLifecycleEvents& events) {
        // Both references lead into the ad itself. The state is set before the event is raised, so
        // a handler finds isLoaded() up to date, and the callback touches nothing after the raise
        // because the handler may destroy the ad.
        state = AdState::Loading;
        svc_->load(id_, format, capped, [&state, &events](bool filled) {
            state = filled ? AdState::Loaded : AdState::Idle;
            if (filled)
                events.onAdLoaded.raise();
            else
                events.onAdFailedToLoad.raise(kNoFill);
        });
    }

    // Declared before id_, whose initialiser calls registerAd() on it. Shared ownership keeps the
    // service alive until the last ad has unregistered.
    std::shared_ptr<LocalAdService> svc_;
    int id_;
};

class LocalBanner final : public BannerView, private LocalAd {
public:
    LocalBanner(std::shared_ptr<LocalAdService> s, AdBannerSize size, AdPosition position)
        : LocalAd(std::move(s)), size_(size), position_(position) {}

    void loadAd(const AdRequest&) override {
        if (state_ != AdState::Idle) return;
        state_ = AdState::Loading;
        svc_->load(id_, svc_->settings().banner, false, [this](bool filled) {
            if (!filled) {
                state_ = AdState::Idle;
                onAdFailedToLoad.raise(kNoFill);
                return;
            }
            state_ = AdState::Loaded;
            // Done before the event, so a handler that hides or destroys the banner has the last
            // word.
            if (wanted_) svc_->setBanner(id_, true, size_, position_);
            onAdLoaded.raise();
        });
    }
    void show() override {
        wanted_ = true;
        if (state_ == AdState::Loaded) svc_->setBanner(id_, true, size_, position_);
    }
    void hide() override {
        wanted_ = false;
        // The service ignores this unless this banner is the one on the screen, so another view's
        // banner stays up.
        svc_->setBanner(id_, false, size_, position_);
    }

private:
    AdBannerSize size_;
    AdPosition position_;
    AdState state_ = AdState::Idle;
    // Remembers a show() that came before the load was filled; the load's callback then puts the
    // banner up.
    bool wanted_ = false;
};

class LocalInterstitial final : public InterstitialAd, private LocalAd {
public:
    explicit LocalInterstitial(std::shared_ptr<LocalAdService> s) : LocalAd(std::move(s)) {}

    void loadAd(const AdRequest&) override {
        if (state_ != AdState::Idle) return;
        loadFullScreen(state_, svc_->settings().interstitial, true, *this);
    }
    bool isLoaded() const override { return state_ == AdState::Loaded; }
    void show() override {
        if (state_ != AdState::Loaded) return;
        LocalAdService::Show s;
        s.screen = LocalAdService::FullScreen::Card;
        s.capped = true;
        s.adId = id_;
        s.leave = [this] { svc_->post(id_, [this] { onAdLeavingApplication.raise(); }); };
        // Queued rather than raised at once, since a handler may destroy this ad and the service
        // calls this from inside end().
        s.ended = [this](ShowResult) { svc_->post(id_, [this] { onAdClosed.raise(); }); };
        // Refused while another full-screen ad is up or the cap holds: the ad stays Loaded and a
        // later show() may succeed.
        if (!svc_->begin(std::move(s))) return;
        state_ = AdState::Shown;  // an interstitial shows once
        svc_->post(id_, [this] { onAdOpening.raise(); });
    }

private:
    AdState state_ = AdState::Idle;
};

class LocalRewardedVideo final : public RewardBasedVideoAd, private LocalAd {
public:
    explicit LocalRewardedVideo(std::shared_ptr<LocalAdService> s) : LocalAd(std::move(s)) {}

    void loadAd(const AdRequest&, const std::string& adUnitId) override {
        if (state_ == AdState::Loading || state_ == AdState::Loaded) return;
        unitId_ = adUnitId;
        loadFullScreen(state_, svc_->settings().rewarded, false, *this);
    }
    bool isLoaded() const override { return state_ == AdState::Loaded; }
    void show() override {
        if (state_ != AdState::Loaded) return;
        // A failing show uses the video up; this network reports nothing for it.
        if (svc_->settings().videoOutcome == VideoOutcome::Fail) {
            state_ = AdState::Idle;
            return;
        }
        LocalAdService::Show s;
        s.screen = LocalAdService::FullScreen::Video;
        s.adId = id_;
        // A skipped video reports only its close here. For a finished one the reward is queued
        // first, and as entries of the same time run in queue order, handlers see the reward
        // before the close.
        s.ended = [this](ShowResult r) {
            if (r == ShowResult::Finished) {
                const AdReward reward = svc_->inventory().reward;
                svc_->post(id_, [this, reward] { onAdRewarded.raise(reward); });
            }
            svc_->post(id_, [this] { onAdClosed.raise(); });
        };
        if (!svc_->begin(std::move(s))) return;
        // Going back to Idle at the start of the show lets the next video load while this one
        // plays.
        state_ = AdState::Idle;  // shown: a new one needs a new load
        svc_->post(id_, [this] { onAdOpening.raise(); });
        svc_->post(id_, [this] { onAdStarted.raise(); });
    }

private:
    AdState state_ = AdState::Idle;
    std::string unitId_;
};

class LocalAdNetworkClient final : public AdNetworkClient {
public:
    explicit LocalAdNetworkClient(std::shared_ptr<LocalAdService> s) : svc_(s), rewarded_(s) {}
    void initialize(const std::string& appId) override { svc_->initializeNetwork(appId); }
    // The ad unit id is not used: banners of different units draw on the same house ads.
    std::unique_ptr<BannerView> createBanner(const std::string&, AdBannerSize size, AdPosition position) override {
        return std::make_unique<LocalBanner>(svc_, size, position);
    }
    std::unique_ptr<InterstitialAd> createInterstitial(const std::string&) override {
        return std::make_unique<LocalInterstitial>(svc_);
    }
    RewardBasedVideoAd& rewardBasedVideo() override { return rewarded_; }
    LocalAdService& service() { return *svc_; }

private:
    std::shared_ptr<LocalAdService> svc_;
    LocalRewardedVideo rewarded_;
};

// Passes its calls to the service it shares with the network client, so placements and network ads
// compete for the same full-screen slot.
class LocalVideoAdClient final : public VideoAdClient {
public:
    explicit LocalVideoAdClient(std::shared_ptr<LocalAdService> s) : svc_(std::move(s)) {}
    bool isSupported() const override { return true; }
    void initialize(const std::string& gameId, bool testMode) override { svc_->initializeVideo(gameId, testMode); }
    bool isInitialized() const override { return svc_->videoInitialized(); }
    void setMetaData(const std::string& category, const std::string& key, const std::string& value) override {
        svc_->setMetaData(category, key, value);
    }
    bool isReady(const std::string& placementId) const override { return svc_->placementReady(placementId); }
    void show(const std::string& placementId, const ShowOptions& options) override {
        svc_->showPlacement(placementId, options);
    }

private:
    std::shared_ptr<LocalAdService> svc_;
};

}  // namespace

// Builds the service and ties it into the engine. The clients and the ads they hand out own it,
// while the blocker, the suspend check and the frame hook hold weak pointers, so replacing both
// clients lets the old service go once nothing else holds it.
std::shared_ptr<LocalAdService> LocalAdService::install(Services& e) {
    const nlohmann::json& build = e.buildSettings();
    LocalAdSettings settings =
        LocalAdSettings::fromJson(build.contains("localAds") ? build["localAds"] : nlohmann::json());
    HouseAds inventory = HouseAds::fromJson(build.contains("houseAds") ? build["houseAds"] : nlohmann::json());
    for (const std::string& art : inventory.artNames())
        e.assets().texture(art);  // missing art fails here, not mid-game

    auto svc = std::make_shared<LocalAdService>(e, std::move(settings), std::move(inventory));
    std::weak_ptr<LocalAdService> weak = svc;
    // This has to wait until a shared pointer exists, so the constructor cannot do it. The service
    // owns the view, and a strong pointer back would keep both alive for good.
    svc->view_->setService(weak);
    svc->blocker_ = e.physics().addBlocker([weak](const Vec2&) {
        auto s = weak.lock();
        return s && s->pointerTaken();
    });
    // A full-screen ad covers the app: the game stands still under it (banners do not).
    e.addSuspendCheck([weak] {
        auto s = weak.lock();
        return s && s->fullScreen() != FullScreen::None;
    });
    // Hooks stay for the engine's life: a replaced service's hook finds it gone.
    e.addFrameBeginHook([weak] {
        if (auto s = weak.lock()) s->tick();
    });
    e.ads().setNetwork(std::make_unique<LocalAdNetworkClient>(svc));
    e.ads().setVideo(std::make_unique<LocalVideoAdClient>(svc));
    return svc;
}

LocalAdService* LocalAdService::of(Services& e) {
    // The cast gives null both for another client and for no client at all.
    auto* c = dynamic_cast<LocalAdNetworkClient*>(e.ads().network());
    return c ? &c->service() : nullptr;
}

}  // namespace sh
