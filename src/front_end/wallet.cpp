/*
 * Keeps the coin balance the same under its two keys and shows it on a label. A credit or debit
 * reads the balance, clamps the sum in added() and writes it back through set(). The startup hook
 * calls reconcile() to bring the second key into line, and labels poll the balance through
 * follow().
 */
#include "front_end/wallet.h"

#include <algorithm>
#include <cstdint>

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

int added(int coins, int amount) {
    // Summing in 64 bits lets INT_MAX plus 1 be clamped instead of overflowing.
    const int64_t sum = int64_t{coins} + amount;
    if (amount >= 0) return static_cast<int>(std::min<int64_t>(sum, INT_MAX));
    // The floor is the lower of the old balance and 0: 30 less 50 gives 0, while -5 less 10 stays
    // at -5.
    return static_cast<int>(std::max<int64_t>(sum, std::min(coins, 0)));
}

int add(SettingsStore& store, int coins) {
    const int now = added(balance(store), coins);
    set(store, now);
    return now;
}

void reconcile(SettingsStore& store) {
    const int coins = balance(store);
    const int money = store.getInt(keys::kPlayerMoney);
    // A value stored under another type counts as not held and is overwritten when the balance is
    // not 0.
    const bool held = store.typeOf(keys::kPlayerMoney) == SettingsStore::Type::Int;
    // A store that never held "PlayerMoney" stays without it while the balance is 0,
    // so a fresh store is left as it was.
    if (!held && coins == 0) return;
    if (!held || money != coins) store.setInt(keys::kPlayerMoney, coins);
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
