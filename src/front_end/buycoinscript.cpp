#include "front_end/buycoinscript.h"

#include <string>

#include "ads/korvel_sdk.h"
#include "front_end/settings_keys.h"
#include "front_end/wallet.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/settings/settings_store.h"
#include "platform/system/app_services.h"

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
    availableMoney = wallet::balance(store);
}

void buycoinscript::update() {
    if (UiText* bar = coinbartext.component()) bar->setText(std::to_string(wallet::balance(engine().settings())));
}

void buycoinscript::reward() { pack(&KorvelSDK::ShowVexaAd, 100, true); }
void buycoinscript::reward2() { pack(&KorvelSDK::ShowRewarderVideoAd, 200, false); }
void buycoinscript::reward3() { pack(&KorvelSDK::ShowRewarderVideoAd, 300, false); }

void buycoinscript::pack(void (KorvelSDK::*ad)(), int coins, bool tapAgain) {
    play(tapSfx);
    if (!engine().app().networkReachable()) return;
    // The coins are credited at once: the ad's outcome never changes them.
    if (KorvelSDK* ads = KorvelSDK::get()) (ads->*ad)();
    // Credited to the balance as it stands now, so coins a video paid since the
    // screen opened are kept.
    availableMoney = wallet::add(engine().settings(), coins);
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
