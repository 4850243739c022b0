/*
 * Runs ad loads, shows and their events from one queue of timed callbacks and one full-screen
 * slot, show_. Calls from the ads and the video client decide fills, claim the slot through
 * begin() and queue what is to be reported. Once a frame tick() follows the pointer, handles the
 * back key, advances the show and last of all delivers what is due. Queue entries carry the id of
 * their ad and are dropped once it is unregistered; id 0 marks the service's own entries, which
 * are not dropped.
 */
#include "platform/ads/local_ad_service.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "platform/ads/local_ad_view.h"
#include "platform/core/services.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"

namespace sh {

namespace {
// The product is taken in double because a float holds only about seven digits; 2.5 seconds give
// 2500000.
int64_t micros(float seconds) { return static_cast<int64_t>(std::llround(static_cast<double>(seconds) * 1e6)); }
}  // namespace

// The view is built from the member inventory_, not from the parameter, which has been moved from
// by then. This relies on inventory_ being declared before view_.
LocalAdService::LocalAdService(Services& e, LocalAdSettings settings, HouseAds inventory)
    : engine_(e),
      settings_(std::move(settings)),
      inventory_(std::move(inventory)),
      // Its own generator: ads never change the game's random sequence.
      rng_(e.seed() ^ 0xad5e7f1c3b2a9d01ULL),
      view_(std::make_unique<LocalAdView>(e, inventory_)) {}

LocalAdService::~LocalAdService() {
    // The blocker id stays 0 when the service was made without install(). The engine's physics
    // must still exist here.
    if (blocker_) engine_.physics().removeBlocker(blocker_);
}

int64_t LocalAdService::now() const { return engine_.time().unscaledMicros(); }

bool LocalAdService::pointerTaken() const {
    // hiddenFrame_ covers the rest of the frame in which the ad closed, when show_ is already
    // empty, so the tap that closed it does not reach what lies beneath.
    return show_.has_value() || gesture_ || hiddenFrame_ == engine_.frameCount();
}

// ---- plumbing ----

int LocalAdService::registerAd() {
    // Ids start at 1, which keeps 0 free for the service, and are not reused, so a late callback
    // cannot reach a newer ad.
    liveAds_.push_back(nextAd_);
    return nextAd_++;
}

void LocalAdService::unregisterAd(int id) {
    std::erase(liveAds_, id);
    if (bannerOwner_ == id) {
        view_->hideBanner();
        bannerOwner_ = 0;
    }
    // A destroyed ad leaves the screen and reports nothing more.
    if (show_ && show_->adId == id) {
        // The ended callback is discarded and not called, because it points into the ad that is
        // being destroyed.
        show_.reset();
        view_->hideFullScreen();
        hiddenFrame_ = engine_.frameCount();
    }
}

void LocalAdService::schedule(int adId, int64_t atUs, std::function<void()> fn) {
    pending_.push_back({atUs, seq_++, adId, std::move(fn)});
}

void LocalAdService::post(int adId, std::function<void()> fn) { schedule(adId, now(), std::move(fn)); }

// A rate of 0.25 fills when the drawn number is below 0.25. Rates of 1 or more, and of 0 or less,
// draw no number.
bool LocalAdService::fills(const LocalAdFormat& f) {
    if (inventory_.empty()) return false;  // nothing to show
    if (f.fillRate >= 1) return true;
    return f.fillRate > 0 && rng_.value() < f.fillRate;
}

void LocalAdService::load(int adId, const LocalAdFormat& format, bool capped, std::function<void(bool)> done) {
    // Decided at the request, not at the answer, so the random draws follow the order of the
    // requests whatever their delays.
    const bool filled = fills(format);
    schedule(adId, now() + micros(format.loadDelay), [this, adId, capped, filled, done = std::move(done)]() mutable {
        answer(adId, capped, filled, std::move(done));
    });
}

// A capped fill due inside the cap's window waits for its end: the request stays pending,
// as a network's does, and is no failure the manager would give up on.
void LocalAdService::answer(int adId, bool capped, bool filled, std::function<void(bool)> done) {
    // With a window of 60 seconds opened at second 10, an answer due at 12 is queued again for 70.
    // It is then checked anew, since another capped ad may have started in between.
    if (capped && filled && capHolds()) {
        schedule(adId, capEndUs(), [this, adId, filled, done = std::move(done)]() mutable {
            answer(adId, true, filled, std::move(done));
        });
        return;
    }
    done(filled);
}

int64_t LocalAdService::capEndUs() const {
    // Before the first capped show no time lies below this value, so capHolds() is false.
    if (!lastCappedStartUs_) return INT64_MIN;
    return *lastCappedStartUs_ + micros(settings_.fullScreenMinSeconds);
}

// Due entries are moved out of pending_ before the first one runs, because callbacks may queue new
// ones. Those wait for the next pass, even when they are due at once. Equal times run in the order
// of seq.
void LocalAdService::deliverDue() {
    const int64_t t = now();
    auto mid = std::stable_partition(pending_.begin(), pending_.end(), [&](const Pending& p) { return p.atUs > t; });
    std::vector<Pending> due(std::make_move_iterator(mid), std::make_move_iterator(pending_.end()));
    pending_.erase(mid, pending_.end());
    std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
        return a.atUs != b.atUs ? a.atUs < b.atUs : a.seq < b.seq;
    });
    for (Pending& p : due) {
        // Checked one by one: a handler may destroy another ad of this batch.
        const bool live = p.adId == 0 || std::find(liveAds_.begin(), liveAds_.end(), p.adId) != liveAds_.end();
        if (live) p.fn();
    }
}

// ---- the screen ----

bool LocalAdService::begin(Show s) {
    if (show_ || (s.capped && capHolds())) return false;
    // The window counts from the start of the show, not from its close.
    if (s.capped) lastCappedStartUs_ = now();
    Current c;
    // Assigns only the Show part of Current; startUs and leftApp keep their defaults until set.
    static_cast<Show&>(c) = std::move(s);
    c.startUs = now();
    show_ = std::move(c);
    ++shows_;
    if (show_->screen == FullScreen::Card) {
        // Needs at least one card, for the index and for the remainder below. Three cards come up
        // as 0, 1, 2, 0.
        view_->showCard(inventory_.cards[nextCard_]);
        nextCard_ = (nextCard_ + 1) % inventory_.cards.size();
        view_->setCountdown(static_cast<int>(std::ceil(settings_.closeAfter)));
    } else {
        view_->showVideo(testMode_);
    }
    return true;
}

void LocalAdService::end(ShowResult r) {
    if (!show_) return;
    // The callback is taken out and the slot cleared before it is called, so it finds the screen
    // free and may begin another show.
    std::function<void(ShowResult)> ended = std::move(show_->ended);
    show_.reset();
    view_->hideFullScreen();
    hiddenFrame_ = engine_.frameCount();
    if (ended) ended(r);
}

ShowResult LocalAdService::videoEndResult() const {
    switch (settings_.videoOutcome) {
        case VideoOutcome::Finish: return ShowResult::Finished;
        case VideoOutcome::Skip: return ShowResult::Skipped;
        case VideoOutcome::Fail: return ShowResult::Failed;
    }
    return ShowResult::Failed;
}

void LocalAdService::closeCard() {
    if (!show_ || show_->screen != FullScreen::Card) return;
    if (now() - show_->startUs < micros(settings_.closeAfter)) return;  // still counting down
    end(ShowResult::Finished);
}

void LocalAdService::skipVideo() {
    if (show_ && show_->screen == FullScreen::Video) end(ShowResult::Skipped);
}

void LocalAdService::openCard() {
    if (!show_ || show_->screen != FullScreen::Card || show_->leftApp) return;
    // Set before the call, so further taps on the same show do not report leaving again. The card
    // stays up.
    show_->leftApp = true;
    if (show_->leave) show_->leave();
}

void LocalAdService::setBanner(int adId, bool visible, AdBannerSize size, AdPosition position) {
    if (visible) {
        view_->showBanner(size, position);
        // The latest banner shown takes over the single place; a later hide by the earlier owner
        // is then ignored.
        bannerOwner_ = adId;
    } else if (bannerOwner_ == adId) {
        view_->hideBanner();
        bannerOwner_ = 0;
    }
}

void LocalAdService::trackPointer() {
    const Input& in = engine_.input();
    const int64_t f = engine_.frameCount();
    // The release frame still belongs to the ad. A press at frame 10 released at frame 14 is held
    // through 14 and let go in the tick of 15.
    if (gesture_ && gestureEnd_ && *gestureEnd_ < f) {
        gesture_ = false;
        gestureEnd_.reset();
    }
    // A press on the card (also one whose tap closed it this frame) belongs to the card until released.
    if (in.mouseWentDown() && (show_ || hiddenFrame_ == f)) {
        gesture_ = true;
        gestureEnd_.reset();
    }
    if (gesture_ && !gestureEnd_ && !in.mouseHeld()) gestureEnd_ = f;
}

void LocalAdService::updateShow() {
    if (!show_) return;
    const int64_t elapsed = now() - show_->startUs;
    if (show_->screen == FullScreen::Card) {
        const int64_t left = micros(settings_.closeAfter) - elapsed;
        // Rounds up to whole seconds: 2300000 microseconds left show 3. Zero appears exactly when
        // closeCard() starts to accept.
        view_->setCountdown(left <= 0 ? 0 : static_cast<int>((left + 999999) / 1000000));
        return;
    }
    const int64_t length = micros(settings_.videoLength);
    view_->setProgress(static_cast<float>(static_cast<double>(elapsed) / static_cast<double>(length)));
    if (elapsed >= length) end(videoEndResult());
}

void LocalAdService::backKey() {
    if (!show_) return;
    if (show_->screen == FullScreen::Card)
        closeCard();  // only once the countdown has run out
    else
        skipVideo();
}

void LocalAdService::tick() {
    // The pointer comes first, while a show that this tick may end is still up. Delivery comes
    // last, so a close caused by the back key or the video's end is reported in the same frame.
    trackPointer();
    // The back key belongs to the ad on the screen (the game does not see it, the engine is suspended).
    if (engine_.input().keyWentDown(Key::Escape)) backKey();
    updateShow();
    deliverDue();
}

// ---- the video service ----

void LocalAdService::initializeVideo(const std::string& gameId, bool testMode) {
    if (videoInitialized_) return;
    videoInitialized_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
    for (const std::string& p : inventory_.placements) loadPlacement(p);
}

void LocalAdService::loadPlacement(const std::string& name) {
    Placement& p = placements_[name];
    // Allows one open request per placement, and none while it is ready.
    if (p.loading || p.ready) return;
    p.loading = true;
    const bool filled = fills(settings_.video);
    // The service keeps its placements loaded: an unfilled one tries again after the same delay.
    schedule(0, now() + micros(settings_.video.loadDelay), [this, name, filled] {
        Placement& q = placements_[name];
        q.loading = false;
        q.ready = filled;
        // The retry goes through the queue, so it makes one attempt per delay and does not recurse
        // deeper.
        if (!filled) loadPlacement(name);
    });
}

void LocalAdService::setMetaData(const std::string& category, const std::string& key, const std::string& value) {
    meta_[category][key] = value;
}

std::string LocalAdService::metaData(const std::string& category, const std::string& key) const {
    auto c = meta_.find(category);
    if (c == meta_.end()) return "";
    auto k = c->second.find(key);
    return k == c->second.end() ? "" : k->second;
}

bool LocalAdService::placementReady(const std::string& placement) const {
    // The placement keeps its ready flag inside the window, so it becomes available again
    // afterwards without a new load.
    if (cappedPlacement(placement) && capHolds()) return false;
    auto it = placements_.find(placement);
    return videoInitialized_ && it != placements_.end() && it->second.ready;
}

void LocalAdService::showPlacement(const std::string& placement, const ShowOptions& options) {
    std::function<void(ShowResult)> cb = options.resultCallback;
    auto report = [this, cb](ShowResult r) {
        if (cb) post(0, [cb, r] { cb(r); });
    };
    if (!placementReady(placement)) return report(ShowResult::Failed);
    // Must be cleared before the show: loadPlacement() returns early for a ready placement, so the
    // reload after the show would not start.
    placements_[placement].ready = false;
    // Nothing goes on the screen and begin() is not called, so a failing show does not open the
    // cap's window.
    if (settings_.videoOutcome == VideoOutcome::Fail) {
        report(ShowResult::Failed);
        loadPlacement(placement);
        return;
    }
    Show s;
    s.screen = FullScreen::Video;
    s.capped = cappedPlacement(placement);
    s.ended = [this, report, placement](ShowResult r) {
        report(r);
        loadPlacement(placement);
    };
    if (!begin(std::move(s))) {
        placements_[placement].ready = true;  // nothing was shown: it stays ready
        report(ShowResult::Failed);
    }
}

}  // namespace sh
