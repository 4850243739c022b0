#include "bot/cook_bot.h"

#include <memory>

#include "front_end/settings_keys.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/settings/settings_store.h"
#include "platform/engine/engine.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace sh::bot {

namespace {

constexpr int64_t kDispenserRestUs = 1000000;  // a dispenser gives nothing for 1 s after a take
// How soon the bot looks again when there is nothing to do (a player's glance).
constexpr int kGlanceFrames = 2;
constexpr int kIdleGlanceFrames = 10;
// After a tap on a menu button, the time the next screen takes to come.
constexpr int kAfterTapFrames = 25;

const std::string kAdCard = "AdScreen";
const std::string kAdClose = "AdClose";
const std::string kAdVideo = "AdVideoScreen";
// The ad screens may be built after a scene starts: looked for again this often until found.
constexpr int64_t kAdSearchFrames = 50;
const std::string kPlayButton = "Btn-Play";
const std::string kFreePlayButton = "Btn-FreePlay";
const std::string kMenuScene = "Menu-vx";
const std::string kModeScene = "mode";

// A layer on the plate is the one the bubble shows (a patty shows raw in the bubble, cooked on the plate).
bool sameLayer(std::string_view onPlate, std::string_view wanted) {
    return onPlate == wanted || (wanted == looks::kRawPatty && onPlate == looks::kCookedPatty);
}

}  // namespace

CookBot& CookBot::attach(Engine& e) {
    auto bot = std::make_shared<CookBot>(e);
    e.addInputFeedHook([bot] { bot->step(); });
    return *bot;
}

void CookBot::step() {
    seeScene();
    if (!hands_.busy() && e_.frameCount() >= nextLook_ && !adInTheWay()) {
        if (inKitchen_)
            cook();
        else
            frontEnd();
    }
    hands_.step(e_);
}

// A new scene (or the same one again) is looked over afresh; a gesture meant for the old one is let go.
void CookBot::seeScene() {
    Camera* cam = Camera::main(e_);
    const bool same = e_.scenes().activeName() == scene_ && cam && sceneMark_ && sceneMark_.get() == &cam->gameObject();
    if (same) return;
    hands_.drop(e_);
    // The player's own choice of how to carry things, as the settings panel stores it.
    hands_.setTapToMove(e_.settings().getInt(keys::kTapToMove) == 1);
    scene_ = e_.scenes().activeName();
    sceneMark_ = cam ? ObjRef(&cam->gameObject()) : ObjRef();
    inKitchen_ = kitchen_.find(e_);
    target_ = ObjRef();
    nextLook_ = 0;
    nextAdSearch_ = 0;
}

void CookBot::rest(int frames) { nextLook_ = e_.frameCount() + frames; }

// The full-screen ad screens, shown or not (they outlive scenes once built).
void CookBot::findAdScreens() {
    if ((adCard_ && adVideo_) || e_.frameCount() < nextAdSearch_) return;
    nextAdSearch_ = e_.frameCount() + kAdSearchFrames;
    e_.world().forEach([&](GameObject& o) {
        if (o.name() == kAdCard) adCard_ = o.ref();
        if (o.name() == kAdVideo) adVideo_ = o.ref();
    });
}

// A full-screen ad covers everything: its close control is tapped once it is offered.
bool CookBot::adInTheWay() {
    findAdScreens();
    if (GameObject* card = adCard_.get(); card && card->activeInHierarchy()) {
        GameObject* close = card->findChild(kAdClose);
        auto* b = close ? close->get<UiButton>() : nullptr;
        Vec2 p;
        if (b && close->activeInHierarchy() && b->interactable && b->screenAnchor(p) && e_.ui().hit(p) == b)
            hands_.tap(p);
        else
            rest(kGlanceFrames);
        return true;
    }
    if (GameObject* video = adVideo_.get(); video && video->activeInHierarchy()) {
        rest(kIdleGlanceFrames);
        return true;
    }
    return false;
}

void CookBot::frontEnd() {
    const std::string& scene = e_.scenes().activeName();
    const bool tapped = (scene == kMenuScene && tapButton(kPlayButton)) || (scene == kModeScene && tapButton(kFreePlayButton));
    rest(tapped ? kAfterTapFrames : kIdleGlanceFrames);
}

// A button is tapped when it takes touches and nothing covers its centre.
bool CookBot::tapButton(const std::string& name) {
    GameObject* o = e_.world().findByName(name);
    auto* b = o ? o->get<UiButton>() : nullptr;
    Vec2 p;
    if (!b || !b->interactable || !b->screenAnchor(p) || e_.ui().hit(p) != b) return false;
    hands_.tap(p);
    return true;
}

void CookBot::cook() {
    look(e_, kitchen_, sight_);
    const Sight& s = sight_;
    if (s.sessionOver || s.paused) return rest(kIdleGlanceFrames);
    GameObject* bin = kitchen_.bin.get();
    GameObject* plate = kitchen_.plate.get();
    if (!bin || !plate || !kitchen_.grill) return rest(kIdleGlanceFrames);
    if (GameObject* patty = s.grillItem.get(); patty && s.grillItemLook == looks::kBurntPatty)
        return hands_.drag(patty->position(), bin->position());
    bool binThePlate = false;
    const SeenCustomer* c = chooseCustomer(binThePlate);
    if (binThePlate) return hands_.drag(plate->position(), bin->position());
    if (!c) return rest(kIdleGlanceFrames);
    if (c->layers > 0)
        makeBurger(*c);
    else
        serveSide(*c);
    if (!hands_.busy()) rest(kGlanceFrames);
}

// The plate's stack begins the customer's burger (a customer waiting only for its side
// order takes nothing from the plate).
bool CookBot::plateFits(const SeenCustomer& c) const {
    if (c.layers == 0) return true;
    if (sight_.plateCount > c.layers) return false;
    for (int i = 0; i < sight_.plateCount; ++i)
        if (!sameLayer(sight_.plate[i], c.burger[i])) return false;
    return true;
}

// The customer being served while it still waits, else the most impatient one whose burger
// the plate's stack begins; none fits a stack on the plate: the plate goes into the bin.
const SeenCustomer* CookBot::chooseCustomer(bool& binThePlate) {
    const Sight& s = sight_;
    for (int i = 0; i < s.customerCount; ++i)
        if (s.customers[i].who == target_ && plateFits(s.customers[i])) return &s.customers[i];
    const SeenCustomer* best = nullptr;
    for (int i = 0; i < s.customerCount; ++i) {
        const SeenCustomer& c = s.customers[i];
        if (plateFits(c) && (!best || c.patience < best->patience)) best = &c;
    }
    binThePlate = !best && s.customerCount > 0 && s.plateCount > 0;
    target_ = best ? best->who : ObjRef();
    return best;
}

// The next move for a burger: the plate over once the stack is whole; else first the slow
// parts (a cup into the coffee maker, a patty onto the grill), then the next layer.
void CookBot::makeBurger(const SeenCustomer& c) {
    const Sight& s = sight_;
    GameObject* plate = kitchen_.plate.get();
    GameObject* grill = kitchen_.grill.get();
    const int k = s.plateCount;
    if (k == c.layers) return hands_.drag(plate->position(), c.at);
    if (c.side == looks::kFullCup && !s.cup && startCoffee()) return;
    bool pattyAhead = false;
    for (int i = k; i < c.layers; ++i) pattyAhead = pattyAhead || c.burger[i] == looks::kRawPatty;
    if (pattyAhead && !s.grillItem && take(kitchen_.ingredientShowing(looks::kRawPatty), grill->position())) return;
    if (c.burger[k] != looks::kRawPatty) {
        take(kitchen_.ingredientShowing(c.burger[k]), plate->position());
        return;
    }
    if (GameObject* patty = s.grillItem.get(); patty && s.grillItemLook == looks::kCookedPatty)
        hands_.drag(patty->position(), plate->position());
}

void CookBot::serveSide(const SeenCustomer& c) {
    const Sight& s = sight_;
    if (c.side != looks::kFullCup) {
        take(kitchen_.sideFor(c.side), c.at);
        return;
    }
    if (GameObject* cup = s.cup.get(); cup && s.cupLook == looks::kFullCup) return hands_.drag(cup->position(), c.at);
    if (!s.cup) startCoffee();
}

bool CookBot::startCoffee() {
    GameObject* machine = kitchen_.coffeeMaker.get();
    return machine && take(kitchen_.sideFor(looks::kFullCup), machine->position());
}

// An item from a dispenser carried to `to`, unless the dispenser still rests from the last take.
bool CookBot::take(Dispenser* d, const Vec3& to) {
    GameObject* at = d ? d->at.get() : nullptr;
    const int64_t now = e_.time().gameMicros();
    if (!at || now <= d->lastTakeUs + kDispenserRestUs) return false;
    d->lastTakeUs = now;
    hands_.drag(at->position(), to);
    return true;
}

// --bot: the bot plays from the first scene on.
SH_REGISTER_STARTUP(CookBot, [](Engine& e) {
    if (e.config().bot) CookBot::attach(e);
});

}  // namespace sh::bot
