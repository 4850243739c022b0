#include "front_end/menu_controller.h"

#include "front_end/settings_keys.h"
#include "platform/audio/audio.h"
#include "platform/engine/engine.h"
#include "platform/settings/settings_store.h"

namespace sh {

void MenuController::fields(FieldVisitor& f) {
    f("buttonAnimationSpeed", buttonAnimationSpeed);
    f("canTap", canTap);
    f("tapSfx", tapSfx);
    f("playerMoney", playerMoney);
    f("MainMenuSound", MainMenuSound);
    f("SettingPanel", SettingPanel);
}

void MenuController::awake() {
    engine().time().setTimeScale(1);
    coinLabel_.follow(engine(), playerMoney.component());
}

// The first-start grant of the menu lands before the first frame: the label shows it from frame 1.
void MenuController::update() { coinLabel_.follow(engine(), playerMoney.component()); }

SH_REGISTER_COMPONENT(MenuController);

}  // namespace sh
