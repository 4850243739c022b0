/*
 * Reads the wallet's balance anew on each update; awake runs the same pass, so the first balance
 * is there from creation.
 */
#include "front_end/money_controller.h"

#include <string>

#include "front_end/settings_keys.h"
#include "platform/engine/engine.h"
#include "platform/settings/settings_store.h"

namespace sh {

void MoneyController::awake() { update(); }

void MoneyController::update() {
    availableMoney = wallet::balance(engine().settings());
    coinLabel_.follow(engine(), playerMoney.component());
}

SH_REGISTER_COMPONENT(MoneyController);

}  // namespace sh
