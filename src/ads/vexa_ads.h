#pragma once
// A standalone status and test component for the video-ad service: initialises
// it, shows every frame whether its two placements are ready, and shows them on
// request (without granting anything).
#include <string>

#include "platform/ads/ad_clients.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/ui/ui.h"

namespace sh {

class Vexa_Ads : public Component {
    SH_COMPONENT(Vexa_Ads)
public:
    std::string placementIdRewarded = "rewardedVideo";
    std::string placementIdVexa = "video";
    std::string vexaAdsId;  // the build's video game id when the scene gives none
    static ObjRef instance;
    Ref<UiText> va_status;
    Ref<UiText> rew_status;

    void fields(FieldVisitor& f) override;
    void methods(MethodTable& m) override;
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    void ShowVexaRewardedAd();
    void ShowVexaAd();
    void Reload_Scene();

private:
    void show(const std::string& placement);
    void HandleShowResult(ShowResult result);
};

}  // namespace sh
