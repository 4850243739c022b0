#pragma once
// The ad test panel: each button forwards to the advertising manager.
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class Testing : public Component {
    SH_COMPONENT(Testing)
public:
    void methods(MethodTable& m) override;

    void AdBeforeGP();
    void ShowBanner();
    void HidBanner();
    void MoreGames();
    void FaceBook();
    void Twitter();
    void Gmail();
    void AdoOnLC();
    void ReloadScene();
    // The panel's video button does nothing: Vexa_Ads tests the video service.
    void VexaAds() {}
};

}  // namespace sh
