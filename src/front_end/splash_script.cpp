#include "front_end/splash_script.h"

#include "ads/korvel_sdk.h"
#include "platform/core/engine.h"
#include "platform/core/scene_manager.h"

namespace sh {

void SplashScript::start() {
    // The manager lives in a scene loaded before this one; started here directly there is none.
    if (KorvelSDK* ads = KorvelSDK::get()) ads->ShowBanner();
    else engine().log().warning("no advertising manager is running; the splash shows no banner");
    invoke("LoadMainMenu", kSplashSeconds);
}

void SplashScript::LoadMainMenu() { engine().scenes().load("Menu-vx"); }

SH_REGISTER_COMPONENT(SplashScript);

}  // namespace sh
