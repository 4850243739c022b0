#pragma once
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class KorvelSDK : public Component {
    SH_COMPONENT(KorvelSDK)
public:
    // The one live advertising manager (missing before it starts).
    static ObjRef instance;
    static KorvelSDK* get() { return instance ? instance->get<KorvelSDK>() : nullptr; }

    void ShowBanner();
    void HideBanner();
    void ShowInterestitial();
    void ShowVexaAd();
    void ShowRewarderVideoAd();
    void AdBeforeGamePlay();
    void AdOnLevelComplete();
};
}  // namespace sh
