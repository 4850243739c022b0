#pragma once
// Shows the coin balance on a 3D label ("Coins: " and the value) from its
// creation on, following it while the screen runs. The coin-pack screen takes its taps through UI buttons,
// so the tap fields are kept for the scene but not used.
#include "front_end/wallet.h"
#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace sh {

class MoneyController : public Component {
    SH_COMPONENT(MoneyController)
public:
    float buttonAnimationSpeed = 9;
    bool canTap = true;
    ClipRef coinsCheckout;
    ClipRef tapSfx;
    Ref<AudioSource> MainMenuSound;
    Ref<TextMesh> playerMoney;
    int availableMoney = 0;
    // The last pick (never cast here): not scene data.
    PickHit hitInfo;
    Ray ray;

    void fields(FieldVisitor& f) override {
        f("buttonAnimationSpeed", buttonAnimationSpeed);
        f("canTap", canTap);
        f("coinsCheckout", coinsCheckout);
        f("tapSfx", tapSfx);
        f("MainMenuSound", MainMenuSound);
        f("playerMoney", playerMoney);
        f("availableMoney", availableMoney);
    }
    void awake() override;
    void update() override;

private:
    WalletLabel coinLabel_{"coins"};  // "Coins: " and the value
};

}  // namespace sh
