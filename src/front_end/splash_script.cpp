#include "front_end/splash_script.h"

#include "ads/korvel_sdk.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"

namespace sh {

void SplashScript::start() {
    // The manager is made before the first scene; without one there is simply no banner.
    if (KorvelSDK* ads = KorvelSDK::get()) ads->ShowBanner();
    invoke("LoadMainMenu", kSplashSeconds);
}

void SplashScript::LoadMainMenu() { engine().scenes().load("Menu-vx"); }

SH_REGISTER_COMPONENT(SplashScript);

}  // namespace sh
