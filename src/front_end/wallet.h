#pragma once
// The player's one coin balance. It is stored twice, under "coin" and under
// "PlayerMoney" (older stores and outside readers use both keys); "coin" is
// the balance and every credit or debit writes the new value to both, so no
// screen can show one number while the game pays into the other.
// At start a "PlayerMoney" that differs from "coin" is set to it.
#include <climits>
#include <string>

#include "platform/core/handle.h"

namespace sh {

class Engine;
class SettingsStore;
class TextMesh;

namespace wallet {

int balance(const SettingsStore& store);
// Writes the balance under both keys.
void set(SettingsStore& store, int coins);
// Adds (or, negative, takes) coins from the current balance; returns the new balance.
// A credit stops at the largest balance the store holds (INT_MAX) and a debit at 0 (a
// balance already below 0 is left where it is), so no amount wraps a balance around.
int add(SettingsStore& store, int coins);
// The balance `coins` after adding `amount` by the rule of add().
int added(int coins, int amount);
// Makes "PlayerMoney" equal to "coin" when they differ (run once, before the first scene).
void reconcile(SettingsStore& store);

}  // namespace wallet

// A coin label that shows the balance and follows it: `follow` sets the text
// only when the balance moved since the last time, so calling it every frame
// costs one in-memory read.
class WalletLabel {
public:
    explicit WalletLabel(std::string prefix) : prefix_(std::move(prefix)) {}
    void follow(Engine& engine, TextMesh* label);

private:
    std::string prefix_;
    int shown_ = INT_MIN;
    ObjRef shownOn_;  // the label last written (a handle: a new label is always written)
};

}  // namespace sh
