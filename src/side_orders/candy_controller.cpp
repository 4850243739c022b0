/*
 * Runs the candy jar: hands out candies, sells more and shows the stock. Each frame one pick is
 * tested against the jar and the buy button, then the label and button are refreshed, then the
 * icon. The stock and the in-hand flag are static because CandyMover shares them: createCandy
 * raises canDeliverCandy and the mover lowers it on release, and the mover takes a delivered candy
 * off availableCandy. Money comes from MainGameController's running total.
 */
#include "side_orders/candy_controller.h"

#include <string>

#include "effects/text_mesh_controller.h"
#include "platform/audio/audio.h"
#include "platform/core/scene_loader.h"
#include "platform/engine/engine.h"
#include "platform/render/render.h"
#include "session/main_game_controller.h"

namespace sh {

bool CandyController::canDeliverCandy = false;
// awake overwrites this with kStartStock for each new jar.
int CandyController::availableCandy = 5;

namespace {
constexpr int kStartStock = 5;
constexpr int kPackSize = 5;
// The money a purchase needs, whatever the price.
constexpr int kPurchaseBound = 100;
const Vec3 kCandyEuler(180, 180, 0);
// Almost flat along z.
const Vec3 kCandyScale(1.3f, 1.3f, 0.001f);
const Vec3 kMoneyTextOffset(3, 0, 0);
}  // namespace

void CandyController::fields(FieldVisitor& f) {
    f("candyPrice", candyPrice);
    f("candyGO", candyGO);
    f("ingameCandyIcon", ingameCandyIcon);
    f("availableCandyText", availableCandyText);
    f("buyMoreCandyBtn", buyMoreCandyBtn);
    f("moneyText", moneyText);
    f("delayTime", delayTime);
    f("canCreate", canCreate);
    f("canBuyCandy", canBuyCandy);
    f("itemPick", itemPick);
    f("checkout", checkout);
}

// The else branches keep an empty reference from being dereferenced while its template or object
// is checked.
void CandyController::validate(Validation& v) {
    if (!candyGO)
        v.fail("candyGO", "names no candy template");
    else
        for (const char* type : {"CandyMover", "Renderer", "BoxCollider"})
            if (!SceneLoader::templateHasComponent(*candyGO.ptr, type))
                v.fail("candyGO", "template \"" + candyGO->name + "\" needs a " + type);
    // buyMoreCandy writes the price into this template's TextMeshController.
    if (!moneyText)
        v.fail("moneyText", "names no floating text template");
    else if (!SceneLoader::templateHasComponent(*moneyText.ptr, "TextMeshController"))
        v.fail("moneyText", "template \"" + moneyText->name + "\" needs a TextMeshController");
    if (!ingameCandyIcon || !ingameCandyIcon->get<Renderer>())
        v.fail("ingameCandyIcon", "needs an object with a Renderer");
    if (!availableCandyText || !availableCandyText->get<TextMesh>())
        v.fail("availableCandyText", "needs an object with a TextMesh");
    // The collider lets the pick hit the button, and the tag is what managePlayerDrag compares to
    // recognise a purchase.
    if (!buyMoreCandyBtn)
        v.fail("buyMoreCandyBtn", "names no buy button");
    else if (buyMoreCandyBtn->tag() != "buyMoreCandy" || !buyMoreCandyBtn->get<Collider>())
        v.fail("buyMoreCandyBtn", "the buy button is tagged \"buyMoreCandy\" and has a collider");
    if (!get<AudioSource>()) v.fail("itemPick", "the candy jar needs an AudioSource to play it");
}

// The statics survive a scene change, so they are reset here: a jar left with 2 candies starts
// again at 5.
void CandyController::awake() {
    canDeliverCandy = false;
    canCreate = true;
    canBuyCandy = false;
    availableCandy = kStartStock;
}

void CandyController::start() {
    // The session controller has decided by now (it does so when it is created).
    if (!MainGameController::canUseCandy) gameObject().setActive(false);
}

void CandyController::update() {
    managePlayerDrag();
    updateAvailableCandies();
    // After the label: the buy button follows the stock one frame late.
    showStockOnIcon();
}

// Sets canBuyCandy as well as the icon. At stock 0 alpha is 0.5 and buying opens; from 1 up alpha
// is 1 and it closes. The flag is set before the early return, so a missing icon does not block
// buying.
void CandyController::showStockOnIcon() {
    const bool empty = availableCandy < 1;
    canBuyCandy = empty;
    GameObject* icon = ingameCandyIcon.get();
    Renderer* r = icon ? icon->get<Renderer>() : nullptr;
    if (!r) return;
    // Starts from the current colour so that only alpha changes.
    Color c = r->material().color;
    c.a = empty ? 0.5f : 1.0f;
    r->setColor(c);
}

void CandyController::updateAvailableCandies() {
    if (GameObject* label = availableCandyText.get())
        if (TextMesh* text = label->get<TextMesh>()) text->setText("x" + std::to_string(availableCandy));
    // Compared first, so setActive is called only when the state really changes.
    if (GameObject* btn = buyMoreCandyBtn.get(); btn && btn->activeSelf() != canBuyCandy) btn->setActive(canBuyCandy);
}

// canBuyCandy is not tested here; it acts through the button being switched on or off.
void CandyController::managePlayerDrag() {
    GameObject* hit = pick();
    if (!hit) return;
    // No name is compared: any object tagged "candy" serves.
    if (asksForItem(hit, "candy", false) && availableCandy >= 1) createCandy();
    // A purchase looks at neither the in-hand flag nor the end of the session.
    if (hit->tag() == "buyMoreCandy" && MainGameController::totalMoneyMade >= kPurchaseBound) buyMoreCandy();
}

// With the default price of 20, a stock of 0 becomes 5, the cost is 5 x 20 = 100, money of 130
// drops to 30 and the text reads "-$100".
void CandyController::buyMoreCandy() {
    engine().log().info("Bought 5 candy!");
    availableCandy += kPackSize;
    const int cost = kPackSize * candyPrice;
    MainGameController::totalMoneyMade -= cost;
    playSfx(checkout);
    // The sale is already booked at this point, so a text that cannot be made costs only the
    // display.
    GameObject* text = engine().instantiate(moneyText, gameObject().position() + kMoneyTextOffset, Vec3(0));
    if (auto* floating = text ? text->get<TextMeshController>() : nullptr)
        floating->myText = "-$" + std::to_string(cost);
}

// Expects the caller to have checked the stock. With one candy left, a drag that reaches no
// customer leaves availableCandy at 1, and the jar can serve again.
void CandyController::createCandy() {
    const Item candy{.from = candyGO,
                     .euler = kCandyEuler,
                     .name = "DeliveryCandy",
                     .tag = "deliveryCandy",
                     .carriedOnly = true,
                     .localScale = kCandyScale};
    // Taken off the stock only when a customer receives it.
    dispense(candy, true, [](GameObject&) { canDeliverCandy = true; });
}

SH_REGISTER_COMPONENT(CandyController);
// Static members belong to no single jar, so they are registered here and not in fields.
SH_REGISTER_SHARED(CandyController, [](FieldVisitor& f) {
    f("canDeliverCandy", CandyController::canDeliverCandy);
    f("availableCandy", CandyController::availableCandy);
});

}  // namespace sh
