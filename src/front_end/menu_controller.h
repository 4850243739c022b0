#pragma once
// The main menu's second half: restores normal time flow and shows the coin
// balance on a 3D label ("Coins: $" and the value), following it while the menu runs.
#include "front_end/wallet.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace sh {

class AudioSource;

class MenuController : public Component {
    SH_COMPONENT(MenuController)
public:
    float buttonAnimationSpeed = 9;
    bool canTap = true;
    ClipRef tapSfx;
    Ref<TextMesh> playerMoney;
    Ref<AudioSource> MainMenuSound;
    ObjRef SettingPanel;
    // The menu takes its taps through UI buttons; these stay empty.
    PickHit hitInfo;
    Ray ray;

    void fields(FieldVisitor& f) override;
    void awake() override;
    void update() override;

private:
    WalletLabel coinLabel_{"Menu-vx/coins"};  // "Coins: $" and the value
};

}  // namespace sh
