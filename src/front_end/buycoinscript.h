#pragma once
// The coin packs: each pack asks the advertising manager for its ad, credits
// its coins to the wallet at once, whatever becomes of the ad, and reloads the
// screen. Without a network connection a pack only plays the tap sound.
#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/ui/ui.h"

namespace sh {

class KorvelSDK;

class buycoinscript : public Component {
    SH_COMPONENT(buycoinscript)
public:
    float buttonAnimationSpeed = 9;  // kept for the scene; the packs are UI buttons
    bool canTap = true;
    Ref<AudioSource> MainMenuSound;
    Ref<AudioSource> tapSfx;
    Ref<AudioSource> coinsCheckout;
    int availableMoney = 0;
    Ref<UiText> coinbartext;

    void fields(FieldVisitor& f) override {
        f("buttonAnimationSpeed", buttonAnimationSpeed);
        f("canTap", canTap);
        f("MainMenuSound", MainMenuSound);
        f("tapSfx", tapSfx);
        f("coinsCheckout", coinsCheckout);
        f("availableMoney", availableMoney);
        f("coinbartext", coinbartext);
    }
    void methods(MethodTable& m) override {
        m("reward", [this] { reward(); });
        m("reward2", [this] { reward2(); });
        m("reward3", [this] { reward3(); });
        m("backbtn", [this] { backbtn(); });
    }
    void start() override;
    void update() override;

    void reward();
    void reward2();
    void reward3();
    void backbtn();

private:
    void pack(void (KorvelSDK::*ad)(), int coins, bool tapAgain);
};

}  // namespace sh
