#pragma once
// The local ad service: one implementation of both ad clients that needs no
// network. It serves house ads (the cards of "houseAds") and behaves like an
// outside service as far as the game can tell:
//   - a load request answers after its format's delay, filled at the fill rate
//     ("No fill" otherwise);
//   - an interstitial shows a full-screen card that counts down "closeAfter"
//     seconds before its close control appears; opening, closed and leaving the
//     application (a tap on the card) are reported;
//   - a rewarded video (network) or a placement (video service) shows the video
//     card with a progress bar and a skip control; at its end it counts as the
//     "videoOutcome" setting says, a skip counts as skipped; the network reports
//     opening, started, rewarded (finished only) and closed, the video service its
//     show result; a placement loads again after it has been shown;
//   - a banner view appears at its position once it is loaded and shown.
// Only one full-screen ad is up at a time; a second show while one is up does
// nothing (a placement reports failed).
//
// Frequency cap, as outside networks fill under one: a full-screen ad that the
// player did not ask for (an interstitial, a placement not listed as rewarded)
// starts at most once per "fullScreenMinSeconds" of wall time. Inside that window
// an interstitial's load stays pending (it is no failure) and answers once the
// window has passed, a placement reports not ready, and a show of an interstitial
// loaded before the window began does nothing. Rewarded videos are never capped
// and do not open the window.
//
// Time is unscaled (the fixed step when headless), so a card shown by the pause
// can be closed while the game stands still. Events are delivered at the start of
// a frame, after the UI has taken the pointer, never inside the call that caused
// them. While a full-screen card is up, and for the rest of a gesture that began
// on it (and the frame in which it closes), the pointer belongs to the card: picks
// hit nothing and UI under it gets no tap; the held and released state is untouched.
// A full-screen ad also suspends the engine (the game stands still and reads no
// input, as a phone suspends an app under an ad); the back key acts on the ad.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ad_clients.h"
#include "platform/ads/local_ad_settings.h"
#include "platform/core/random.h"

namespace sh {

class Services;
class LocalAdView;

class LocalAdService : public std::enable_shared_from_this<LocalAdService> {
public:
    enum class FullScreen { None, Card, Video };

    // Reads "localAds" and "houseAds" of the build settings, makes a fresh service and
    // installs it as the engine's ad network and video clients. Throws DataError on
    // bad settings or missing art.
    static std::shared_ptr<LocalAdService> install(Services& e);
    // The local service behind the engine's ad network client; null when another is installed.
    static LocalAdService* of(Services& e);

    // Made by install(), which also gives it its screen, its pointer blocker and its frame step.
    LocalAdService(Services& e, LocalAdSettings settings, HouseAds inventory);
    ~LocalAdService();
    LocalAdService(const LocalAdService&) = delete;
    LocalAdService& operator=(const LocalAdService&) = delete;

    const LocalAdSettings& settings() const { return settings_; }
    const HouseAds& inventory() const { return inventory_; }
    FullScreen fullScreen() const { return show_ ? show_->screen : FullScreen::None; }
    bool bannerShown() const { return bannerOwner_ != 0; }
    // Full-screen ads shown since the service started.
    int fullScreenShows() const { return shows_; }
    // Ads handed out and not yet destroyed (banner views, interstitials, the rewarded video).
    size_t liveAdCount() const { return liveAds_.size(); }
    bool pointerTaken() const;

    // The controls on the screen.
    void closeCard();
    void skipVideo();
    void openCard();
    // The device's back key: closes the card once it offers its close, skips a video.
    void backKey();

    // The network side.
    void initializeNetwork(const std::string& appId) { appId_ = appId; }
    const std::string& networkAppId() const { return appId_; }

    // The video-service side.
    void initializeVideo(const std::string& gameId, bool testMode);
    bool videoInitialized() const { return videoInitialized_; }
    const std::string& videoGameId() const { return gameId_; }
    bool videoTestMode() const { return testMode_; }
    void setMetaData(const std::string& category, const std::string& key, const std::string& value);
    std::string metaData(const std::string& category, const std::string& key) const;
    bool placementReady(const std::string& placement) const;
    void showPlacement(const std::string& placement, const ShowOptions& options);

    // Plumbing for the ads the clients hand out. An ad's events are dropped once it is gone.
    int registerAd();
    void unregisterAd(int id);
    // Answers a load after the format's delay: filled or not. A capped load that fills is
    // answered no sooner than the cap's window has passed.
    void load(int adId, const LocalAdFormat& format, bool capped, std::function<void(bool filled)> done);
    // Delivers fn at the next delivery pass (this frame's, when the pass has not run yet).
    void post(int adId, std::function<void()> fn);
    struct Show {
        FullScreen screen = FullScreen::None;
        bool capped = false;                    // counts under the frequency cap
        int adId = 0;                           // 0: a video-service placement
        std::function<void()> leave;            // a tap on the card (once a show)
        std::function<void(ShowResult)> ended;  // closed (cards: Finished) or the video's result
    };
    // Puts a full-screen ad up; false when one is up already, or when a capped one is
    // inside the cap's window.
    bool begin(Show s);
    // True while the cap holds capped full-screen ads back.
    bool capHolds() const { return now() < capEndUs(); }
    void setBanner(int adId, bool visible, AdBannerSize size, AdPosition position);
    // What a video counts as when it plays to its end.
    ShowResult videoEndResult() const;

    // Once a frame, at its start.
    void tick();

private:
    struct Pending {
        int64_t atUs;
        uint64_t seq;
        int adId;  // 0: the service's own
        std::function<void()> fn;
    };
    struct Placement {
        bool ready = false;
        bool loading = false;
    };
    void schedule(int adId, int64_t atUs, std::function<void()> fn);
    void deliverDue();
    void trackPointer();
    void updateShow();
    void end(ShowResult r);
    void loadPlacement(const std::string& name);
    bool fills(const LocalAdFormat& f);
    void answer(int adId, bool capped, bool filled, std::function<void(bool)> done);
    bool cappedPlacement(const std::string& name) const { return !inventory_.rewardedPlacement(name); }
    int64_t capEndUs() const;
    int64_t now() const;

    Services& engine_;
    LocalAdSettings settings_;
    HouseAds inventory_;
    Random rng_;
    std::unique_ptr<LocalAdView> view_;
    int blocker_ = 0;

    std::vector<int> liveAds_;
    int nextAd_ = 1;
    std::vector<Pending> pending_;
    uint64_t seq_ = 0;

    struct Current : Show {
        int64_t startUs = 0;
        bool leftApp = false;
    };
    std::optional<Current> show_;
    int shows_ = 0;
    std::optional<int64_t> lastCappedStartUs_;
    size_t nextCard_ = 0;
    int64_t hiddenFrame_ = -1;
    bool gesture_ = false;
    std::optional<int64_t> gestureEnd_;
    int bannerOwner_ = 0;

    std::string appId_, gameId_;
    bool videoInitialized_ = false, testMode_ = false;
    std::map<std::string, std::map<std::string, std::string>> meta_;
    std::map<std::string, Placement> placements_;
};

}  // namespace sh
