/*
 * Sells three one-time items through UI buttons. start locks the buttons of items bought earlier;
 * a tap then goes through purchase, which tests the record, then the balance, and only after both
 * pays, records and locks. update rewrites the coin bar from the wallet on each frame, so a
 * purchase needs no refresh of its own.
 */
#include "front_end/shopscript.h"

#include "effects/side_shake.h"
#include "front_end/settings_keys.h"
#include "front_end/shop_feedback.h"
#include "front_end/wallet.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/settings/settings_store.h"

namespace sh {

namespace {
constexpr float kShakeCanvasWidth = 9;  // canvas units
void play(const Ref<AudioSource>& s) {
    if (AudioSource* a = s.component()) a->play();
}
}  // namespace

void shopscript::start() {
    SettingsStore& store = engine().settings();
    engine().log().info(std::to_string(store.getInt(keys::kCoin)));
    // Only the item's own marker locks its button: a 1 stored for the jukebox, whose marker is 2,
    // would leave it for sale. purchase makes the same test.
    auto lockIfBought = [&](const Ref<UiButton>& button, const char* key, int marker) {
        if (store.getInt(key) == marker) showOwned(button);
    };
    lockIfBought(seatbtn, keys::kBuyItemSeat, 1);
    lockIfBought(jukebtn, keys::kBuyItemJuke, 2);
    lockIfBought(flowersbtn, keys::kBuyItemFlowers, 3);
    const int sound = store.getInt(keys::kSound);
    // Both values take the stored music volume here; with another value the source keeps the
    // volume it has.
    if (sound == 1 || sound == 2)
        if (AudioSource* music = MainMenuSound.component()) music->setVolume(store.getFloat(keys::kMusicVolume));
}

void shopscript::update() {
    if (UiText* bar = coinbartext.component()) bar->setText(std::to_string(wallet::balance(engine().settings())));
}

void shopscript::purchase_seat() { purchase(kSeatPrice, keys::kBuyItemSeat, 1, seatbtn); }
void shopscript::purchase_jukebox() { purchase(kJukeboxPrice, keys::kBuyItemJuke, 2, jukebtn); }
void shopscript::purchase_flowers() { purchase(kFlowersPrice, keys::kBuyItemFlowers, 3, flowersbtn); }

// With 2500 coins the jukebox at 2000 leaves 500, stores 2 under its key and locks the button.
// With 1500 the tap is refused and the store stays as it was.
void shopscript::purchase(int price, const char* key, int marker, const Ref<UiButton>& button) {
    play(tapsfx);
    SettingsStore& store = engine().settings();
    if (store.getInt(key) == marker) return;  // bought already: never paid twice
    if (wallet::balance(store) < price) {
        startRoutine(showMessage(moreCoinsNeeded(price, wallet::balance(store))));
        if (UiButton* b = button.component(); b && !shaking_) {
            play(refusesfx);
            // Read only while no shake runs, since a displaced offset taken as the rest place
            // would leave the button shifted.
            const Vec2 rest = b->offset;
            startRoutine(sideShake(*this, shaking_, kShakeCanvasWidth, [button, rest](float dx) {
                UiButton* shaken = button.component();
                if (shaken) shaken->offset = rest + Vec2(dx, 0);
                return shaken != nullptr;
            }));
        }
        return;
    }
    play(coinscheckout);
    currentcoin = wallet::add(store, -price);
    store.setInt(key, marker);
    showOwned(button);
}

void shopscript::showOwned(const Ref<UiButton>& button) {
    UiButton* b = button.component();
    if (!b) return;
    b->interactable = false;
    // The button's words are the text label among its children.
    for (const ObjRef& child : b->gameObject().children())
        if (UiText* label = child ? child->get<UiText>() : nullptr) label->setText(kOwnedText);
}

Routine shopscript::showMessage(std::string text) {
    return message_.show(*this, messagetext, std::move(text), kShopMessageSeconds);
}

void shopscript::backbtn() {
    play(tapsfx);
    engine().scenes().load("Menu-vx");
}

SH_REGISTER_COMPONENT(shopscript);

}  // namespace sh
