#include "front_end/buycoinscript.h"

#include <string>

#include "ads/korvel_sdk.h"
#include "front_end/settings_keys.h"
#include "platform/app/app_services.h"
#include "platform/core/engine.h"
#include "platform/core/scene_manager.h"
#include "platform/settings/settings_store.h"

namespace sh {

namespace {
void play(const Ref<AudioSource>& s) {
    if (AudioSource* a = s.component()) a->play();
}
}  // namespace

void buycoinscript::start() {
    SettingsStore& store = engine().settings();
    const int sound = store.getInt(keys::kSound);
    if (sound == 1 || sound == 2)
        if (AudioSource* music = MainMenuSound.component()) music->setVolume(store.getFloat(keys::kMusicVolume));
    availableMoney = store.getInt(keys::kCoin);
}

void buycoinscript::update() {
    if (UiText* bar = coinbartext.component()) bar->setText(std::to_string(engine().settings().getInt(keys::kCoin)));
}

void buycoinscript::reward() { pack(&KorvelSDK::ShowVexaAd, 100, true); }
void buycoinscript::reward2() { pack(&KorvelSDK::ShowRewarderVideoAd, 200, false); }
void buycoinscript::reward3() { pack(&KorvelSDK::ShowRewarderVideoAd, 300, false); }

void buycoinscript::pack(void (KorvelSDK::*ad)(), int coins, bool tapAgain) {
    play(tapSfx);
    if (!engine().app().networkReachable()) return;
    // The coins are credited at once: the ad's outcome never changes them.
    if (KorvelSDK* ads = KorvelSDK::get()) (ads->*ad)();
    availableMoney += coins;
    engine().settings().setInt(keys::kCoin, availableMoney);
    play(coinsCheckout);
    if (tapAgain) play(tapSfx);
    engine().scenes().load(engine().scenes().activeName());
}

void buycoinscript::backbtn() {
    play(tapSfx);
    engine().scenes().load("Menu-vx");
}

SH_REGISTER_COMPONENT(buycoinscript);

}  // namespace sh
