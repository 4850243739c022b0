#include "ads/korvel_sdk.h"

namespace sh {

ObjRef KorvelSDK::instance;
void KorvelSDK::ShowBanner() {}
void KorvelSDK::HideBanner() {}
void KorvelSDK::ShowInterestitial() {}
void KorvelSDK::ShowVexaAd() {}
void KorvelSDK::ShowRewarderVideoAd() {}
void KorvelSDK::AdBeforeGamePlay() {}
void KorvelSDK::AdOnLevelComplete() {}

SH_REGISTER_COMPONENT(KorvelSDK);

}  // namespace sh
