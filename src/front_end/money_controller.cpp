#include "front_end/money_controller.h"

#include <string>

#include "front_end/settings_keys.h"
#include "platform/core/engine.h"
#include "platform/settings/settings_store.h"

namespace sh {

void MoneyController::awake() {
    availableMoney = engine().settings().getInt(keys::kPlayerMoney);
    if (TextMesh* label = playerMoney.component()) label->setText("Coins: " + std::to_string(availableMoney));
}

SH_REGISTER_COMPONENT(MoneyController);

}  // namespace sh
