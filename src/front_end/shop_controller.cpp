/*
 * Runs a shop whose items are objects in the scene, picked by a ray. awake marks the items already
 * bought, and start then rewrites their tags. While canTap holds, update starts tapManager on each
 * frame, and that routine ends at once unless a finger lifted over an object. A sale goes through
 * buy, which pays and records immediately; the scene reloads after a delay, and awake finds the
 * new record. The stored shopItem records are thus what carries a purchase from one visit to the
 * next.
 */
#include "front_end/shop_controller.h"
#include "effects/side_shake.h"

#include "effects/eased_scale.h"
#include "front_end/settings_keys.h"
#include "front_end/shop_feedback.h"
#include "front_end/shop_item_properties.h"
#include "front_end/tap_input.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/settings/settings_store.h"
#include "platform/system/app_services.h"

namespace sh {

namespace {
constexpr float kShakeWidth = 0.25f;  // local units: the items stand far larger than a level button
}  // namespace

void ShopController::validate(Validation& v) {
    // The speed multiplies the frame time in both legs of animateButton, so at 0 the pulse would
    // make no headway and canTap would stay off.
    if (buttonAnimationSpeed <= 0) v.fail("buttonAnimationSpeed", "must be above 0");
    for (size_t i = 0; i < totalItemsForSale.size(); ++i) {
        const std::string at = "entry " + std::to_string(i);
        GameObject* item = totalItemsForSale[i].get();
        if (!item) {
            v.fail("totalItemsForSale", at + " names no object");
            continue;
        }
        auto* props = item->get<ShopItemProperties>();
        // All three parts are needed: the properties give number and price, the renderer takes the
        // green of a bought item, and the collider is what the pick ray hits. The continue below
        // also keeps a null props from being read.
        if (!props || !item->get<Renderer>() || !item->get<BoxCollider>()) {
            v.fail("totalItemsForSale",
                   at + " (\"" + item->path() + "\") needs a ShopItemProperties, a Renderer and a BoxCollider");
            continue;
        }
        // Number and name must agree because tapManager finds an item by its name while buy
        // records it by itemIndex. With itemIndex 2 the object has to be called "shopItem-2";
        // under another number's name, a tap would record a different item than the name says.
        if (props->itemIndex < 1 || props->itemIndex > kItemCount)
            v.fail("totalItemsForSale", at + " (\"" + item->path() + "\") has itemIndex " +
                                            std::to_string(props->itemIndex) + ", expected 1 to 3");
        else if (item->name() != keys::shopItem(props->itemIndex))
            v.fail("totalItemsForSale", at + " (\"" + item->path() + "\") must be named \"" +
                                            keys::shopItem(props->itemIndex) + "\" after its itemIndex");
    }
    // An empty playerMoney passes, since showMoney copes without a label; only an object that
    // lacks a TextMesh is reported.
    if (GameObject* label = playerMoney.get(); label && !label->get<TextMesh>())
        v.fail("playerMoney", "\"" + label->path() + "\" has no TextMesh");
}

void ShopController::awake() {
    SettingsStore& store = engine().settings();
    availableMoney = wallet::balance(store);
    for (const ObjRef& ref : totalItemsForSale) {
        GameObject* item = ref.get();
        if (!item) continue;
        auto* props = item->get<ShopItemProperties>();
        if (!props || store.getInt(keys::shopItem(props->itemIndex)) != 1) continue;
        if (auto* r = item->get<Renderer>()) r->setColor(Color{0, 1, 0, 1});
        // A bought item lets the pick ray pass through it.
        if (auto* box = item->get<BoxCollider>()) box->setEnabled(false);
    }
    showMoney();
}

void ShopController::start() {
    // After every item's own set-up, which writes its price on the tag.
    for (const ObjRef& ref : totalItemsForSale)
        if (GameObject* item = ref.get())
            if (auto* props = item->get<ShopItemProperties>();
                props && engine().settings().getInt(keys::shopItem(props->itemIndex)) == 1)
                if (TextMesh* tag = props->priceTag.component()) tag->setText(engine().texts().text(kOwnedTextId));
    AudioSource* music = MainMenuSound.component();
    if (!music) return;
    const int sound = engine().settings().getInt(keys::kSound);
    // 2 silences the music and 1 plays it at full volume; with another value, such as an absent
    // setting, the source keeps the volume it has.
    if (sound == 2)
        music->setVolume(0.0f);
    else if (sound == 1)
        music->setVolume(1.0f);
}

void ShopController::update() {
    // The back key comes first and returns, so a tap in the same frame cannot start a purchase
    // while the menu is being loaded.
    if (engine().input().keyWentDown(Key::Escape)) {
        engine().scenes().load("Menu-vx");
        return;
    }
    showMoney();
    if (canTap) startRoutine(tapManager());
}

GameObject* ShopController::tappedObject() {
    Vec2 point;
    if (!tapPoint(engine().input(), TapMoment::Lift, point)) return nullptr;
    return engine().physics().pick(point, hitInfo, &ray) ? hitInfo.object.get() : nullptr;
}

// Handles one tap from pick to scene change. A tap on the back button or a completed purchase
// reaches the wait; a miss, another object or a refused purchase ends the routine before it, and
// the scene stays.
Routine ShopController::tapManager() {
    bool leaving = false;
    {
        GameObject* obj = tappedObject();  // not kept across the wait below
        if (!obj) co_return;
        if (obj->name() == "BackButton") {
            leaving = true;
            playSfx(tapSfx);
            startRoutine(animateButton(obj->ref()));
        } else {
            bool bought = false;
            for (int i = 1; i <= kItemCount; ++i)
                if (obj->name() == keys::shopItem(i))
                    if (auto* props = obj->get<ShopItemProperties>()) bought = buy(*obj, *props);
            if (!bought) co_return;
        }
    }
    co_await seconds(kReloadDelay);
    // A purchase reloads the shop, so the bought item comes back green and untappable.
    engine().scenes().load(leaving ? std::string("Menu-vx") : engine().scenes().activeName());
}

// Checks the connection, then the balance, and changes the store only once both have passed. With
// 380 coins and a price of 500 it reports 120 missing and returns false; with 700 coins it leaves
// 200, records the item and returns true. A price equal to the balance is accepted and leaves 0.
bool ShopController::buy(GameObject& item, const ShopItemProperties& props) {
    if (!engine().app().networkReachable()) return false;
    // The wallet as it stands now: coins paid in since the visit began are spent, never lost.
    SettingsStore& store = engine().settings();
    availableMoney = wallet::balance(store);
    if (availableMoney < props.itemPrice) {
        // The message comes before the shake test, so a refused tap is answered in words even
        // while an earlier shake is still running.
        startRoutine(showMessage(moreCoinsNeeded(engine().texts(), props.itemPrice, availableMoney)));
        // One flag covers all the items. The rest position is read only when no shake runs; read
        // in the middle of one, it would be a displaced position, and the item would settle there.
        if (!shaking_) {
            playSfx(refuseSfx);
            const ObjRef shaken = item.ref();
            const Vec3 rest = item.localPosition();
            // The callback holds a handle and looks the object up on each call, because the item
            // may be gone by then; its result tells the shake whether there was still something to
            // move.
            startRoutine(sideShake(*this, shaking_, kShakeWidth, [shaken, rest](float dx) {
                GameObject* o = shaken.get();
                if (o) o->setLocalPosition(rest + Vec3(dx, 0, 0));
                return o != nullptr;
            }));
        }
        return false;
    }
    startRoutine(animateButton(item.ref()));
    // The price comes off the balance that was checked, so no item is free.
    availableMoney = wallet::add(store, -props.itemPrice);
    saveName = keys::shopItem(props.itemIndex);
    store.setInt(saveName, 1);
    playSfx(coinsCheckout);
    showMoney();
    return true;
}

// Pulses a button up to 1.1 times its size and back, so a scale of 2 goes to 2.2 and returns to 2.
// canTap is off from the start and comes back once the shrink has completed, which keeps update
// from starting new tap routines during the pulse.
Routine ShopController::animateButton(ObjRef _btn) {
    canTap = false;
    GameObject* btn = _btn.get();
    if (!btn) co_return;
    const Vec3 from = btn->localScale();
    const Vec3 to = from * 1.1f;
    for (EasedScaleLeg grow(from, to); grow.running();) {
        grow.step(*btn, engine().time().deltaTime() * buttonAnimationSpeed);
        co_await nextFrame();
        // The object can be destroyed during the wait, so the pointer is fetched again from the
        // handle after each frame before it is used.
        if (!(btn = _btn.get())) co_return;
    }
    // Something else changed the button meanwhile: leave it as it is.
    if (btn->localScale().x < to.x) co_return;
    EasedScaleLeg shrink(to, from);
    while (shrink.running()) {
        shrink.step(*btn, engine().time().deltaTime() * buttonAnimationSpeed);
        co_await nextFrame();
        if (!(btn = _btn.get())) co_return;
    }
    if (shrink.progress >= 1) canTap = true;
}

void ShopController::playSfx(ClipRef _sfx) { playIfIdle(get<AudioSource>(), _sfx); }

void ShopController::OpenClassicShop() {
    playSfx(tapSfx);
    engine().scenes().load("Shop-ui");
}

void ShopController::showMoney() {
    GameObject* label = playerMoney.get();
    coinLabel_.follow(engine(), label ? label->get<TextMesh>() : nullptr);
}

Routine ShopController::showMessage(std::string text) {
    return message_.show(*this, messageLabel, std::move(text), kShopMessageSeconds);
}

SH_REGISTER_COMPONENT(ShopController);

}  // namespace sh
