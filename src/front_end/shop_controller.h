#pragma once
// The 3D shop: items tapped through a pick ray when the finger lifts. A
// purchase needs a network connection and enough money; it takes the price from
// the wallet's balance ("coin" and "PlayerMoney" both become the new
// balance), records "shopItem-" + itemIndex = 1 and reloads the scene 1 s later,
// so the item comes back green and untappable, its price tag reading "Owned".
// A tap without enough coins says how many more are needed. "BackButton"
// returns to the menu 1 s after its tap; this controller is its only handler
// (the scene gives it no back-button component) and also takes the device's
// back key, which leaves at once.
#include <string>
#include <vector>

#include "front_end/timed_message.h"
#include "front_end/wallet.h"
#include "platform/audio/audio.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/physics/physics.h"

namespace sh {

class ShopItemProperties;
class TextMesh;

class ShopController : public Component {
    SH_COMPONENT(ShopController)
public:
    float buttonAnimationSpeed = 9;
    bool canTap = true;
    ClipRef coinsCheckout;
    ClipRef tapSfx;
    ClipRef refuseSfx;  // with the shake of an item the wallet cannot pay for
    // The coin bar (a 3D text label): shows the wallet and follows it.
    ObjRef playerMoney;
    int availableMoney = 0;
    Ref<AudioSource> MainMenuSound;
    std::vector<ObjRef> totalItemsForSale;
    // The last pick (the object hit, a handle, and the ray): not scene data.
    PickHit hitInfo;
    Ray ray;
    std::string saveName;
    Ref<TextMesh> messageLabel;  // the shop's answer to a tap it cannot serve

    void fields(FieldVisitor& f) override {
        f("buttonAnimationSpeed", buttonAnimationSpeed);
        f("canTap", canTap);
        f("coinsCheckout", coinsCheckout);
        f("tapSfx", tapSfx);
        f("refuseSfx", refuseSfx);
        f("playerMoney", playerMoney);
        f("availableMoney", availableMoney);
        f("MainMenuSound", MainMenuSound);
        f("totalItemsForSale", totalItemsForSale);
        f("saveName", saveName);
        f("messageLabel", messageLabel);
    }
    void methods(MethodTable& m) override {
        m("OpenClassicShop", [this] { OpenClassicShop(); });
    }
    void validate(Validation& v) override;
    void awake() override;
    void start() override;
    void update() override;

    Routine tapManager();
    Routine animateButton(ObjRef _btn);
    void playSfx(ClipRef _sfx);
    // The UI shop front end, from a UI button of this scene.
    void OpenClassicShop();

    static constexpr int kItemCount = 3;
    static constexpr float kReloadDelay = 1.0f;

private:
    // The object under a finger that lifted in this frame (null when none); stores ray and hitInfo.
    GameObject* tappedObject();
    // The immediate part of a purchase; false when nothing was bought.
    bool buy(GameObject& item, const ShopItemProperties& props);
    void showMoney();
    Routine showMessage(std::string text);
    TimedMessage message_;
    bool shaking_ = false;
    WalletLabel coinLabel_{"coins"};  // "Coins: " and the value
};

}  // namespace sh
