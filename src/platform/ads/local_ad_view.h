#pragma once
// The local ad service's screen: a full-screen house-ad card with a countdown and a
// close control, a video card with a progress bar and a skip control, and a banner
// strip. It is made of engine UI objects under one root that survives scene loads
// (created on first use), drawn above every other UI element.
#include <memory>
#include <string>

#include "platform/ads/ad_clients.h"
#include "platform/ads/local_ad_settings.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class Services;
class LocalAdService;
class UiText;

// On the view's root: the operations its buttons call.
class LocalAdControls : public Component {
    SH_COMPONENT(LocalAdControls)
public:
    std::weak_ptr<LocalAdService> service;
    void methods(MethodTable& m) override;
};

class LocalAdView {
public:
    LocalAdView(Services& e, const HouseAds& inventory);
    ~LocalAdView();
    LocalAdView(const LocalAdView&) = delete;
    LocalAdView& operator=(const LocalAdView&) = delete;

    // Who the controls report to (set before the first show).
    void setService(std::weak_ptr<LocalAdService> s) { service_ = std::move(s); }
    void showCard(const HouseAdCard& card);
    // Seconds left before the card may be closed; at 0 the close control appears.
    void setCountdown(int secondsLeft);
    void showVideo(bool testAd);
    void setProgress(float done);  // 0..1
    void hideFullScreen();
    void showBanner(AdBannerSize size, AdPosition position);
    void hideBanner();

    // Canvas size of a banner, for the sizes the network offers.
    static Vec2 bannerSize(AdBannerSize size);

private:
    GameObject* root();
    GameObject* child(const std::string& path) const;
    void build(GameObject* r);

    Services& engine_;
    const HouseAds& inventory_;
    std::weak_ptr<LocalAdService> service_;
    ObjRef root_;
};

}  // namespace sh
