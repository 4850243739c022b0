#pragma once
// Grants coins when a rewarded video has earned its reward: listens to the
// advertising manager's RewarderVideoEvent while enabled.
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class Rewarder_Ad : public Component {
    SH_COMPONENT(Rewarder_Ad)
public:
    void methods(MethodTable& m) override;
    void onEnable() override;
    void onDisable() override;

    void ShowRewardedAd();
    void OnGiveReward(bool result);

private:
    ObjRef manager_;  // the manager the handler was added to
    int token_ = 0;
};

}  // namespace sh
