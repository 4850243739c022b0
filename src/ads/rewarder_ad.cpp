/*
 * Turns the manager's reward event into coins in the settings store. It subscribes while enabled,
 * and its own show call only starts the video, so the coins arrive later through the event.
 */
#include "ads/rewarder_ad.h"

#include "ads/korvel_sdk.h"
#include "front_end/settings_keys.h"
#include "front_end/wallet.h"
#include "platform/engine/engine.h"
#include "platform/settings/settings_store.h"

namespace sh {

namespace {
constexpr int kRewardCoins = 200;
}

void Rewarder_Ad::methods(MethodTable& m) {
    m("ShowRewardedAd", [this] { ShowRewardedAd(); });
}

void Rewarder_Ad::onEnable() {
    KorvelSDK* k = KorvelSDK::get();
    if (!k) return;
    manager_ = KorvelSDK::instance;
    token_ = k->rewarderVideoEvent.add([this](bool result) { OnGiveReward(result); });
}

void Rewarder_Ad::onDisable() {
    // The token is valid only for the event that issued it, so the handler is removed from the
    // remembered manager, not from whichever one is current. A manager already destroyed needs no
    // removal.
    GameObject* o = manager_.get();
    if (KorvelSDK* k = o ? o->get<KorvelSDK>() : nullptr) k->rewarderVideoEvent.remove(token_);
    manager_.reset();
    token_ = 0;
}

void Rewarder_Ad::ShowRewardedAd() {
    if (KorvelSDK* k = KorvelSDK::get()) k->ShowRewarderVideoAd();
}

void Rewarder_Ad::OnGiveReward(bool result) {
    engine().log().info(std::string("Reward Given") + (result ? "True" : "False"));
    SettingsStore& s = engine().settings();
    s.setInt(keys::kCoins, wallet::added(s.getInt(keys::kCoins), kRewardCoins));
}

SH_REGISTER_COMPONENT(Rewarder_Ad);

}  // namespace sh
