#include "front_end/wallet.h"

#include "front_end/settings_keys.h"
#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/render/render.h"
#include "platform/settings/settings_store.h"

namespace sh {

namespace wallet {

int balance(const SettingsStore& store) { return store.getInt(keys::kCoin); }

void set(SettingsStore& store, int coins) {
    store.setInt(keys::kCoin, coins);
    store.setInt(keys::kPlayerMoney, coins);
}

int add(SettingsStore& store, int coins) {
    const int now = balance(store) + coins;
    set(store, now);
    return now;
}

void reconcile(SettingsStore& store) {
    const int coins = balance(store);
    // A store that never held "PlayerMoney" stays without it while the balance is 0,
    // so a fresh store is left as it was.
    if (!store.has(keys::kPlayerMoney) && coins == 0) return;
    if (store.getInt(keys::kPlayerMoney) != coins || !store.has(keys::kPlayerMoney))
        store.setInt(keys::kPlayerMoney, coins);
}

}  // namespace wallet

void WalletLabel::follow(Engine& engine, TextMesh* label) {
    if (!label) return;
    const int coins = wallet::balance(engine.settings());
    const ObjRef on = label->gameObject().ref();
    if (coins == shown_ && on == shownOn_) return;
    shown_ = coins;
    shownOn_ = on;
    label->setText(prefix_ + std::to_string(coins));
}

SH_REGISTER_STARTUP(Wallet, [](Engine& e) { wallet::reconcile(e.settings()); });

}  // namespace sh
