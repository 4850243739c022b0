#include "bot/cook_bot.h"

#include <cmath>
#include <memory>

#include "front_end/settings_keys.h"
#include "platform/core/registry.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/settings/settings_store.h"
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
const std::string kCandyJar = "SideOrders/CandyJar";
const std::string kCandyStock = "SideOrders/CandyJar/CandyStock";
// A paced bot hands out candy to a customer whose patience bar is shorter than this.
constexpr float kCandyPatience = 0.2f;
// A slip lands this many target widths beside the target, give or take half of one.
constexpr float kSlipWidths = 2.0f;
constexpr int64_t kFrameUs = 20000;  // the 50-per-second frame clock

// A layer on the plate is the one the bubble shows (a patty shows raw in the bubble, cooked on the plate).
bool sameLayer(std::string_view onPlate, std::string_view wanted) {
    return onPlate == wanted || (wanted == looks::kRawPatty && onPlate == looks::kCookedPatty);
}

// How wide an object is to a finger: its collider across, in world units (1 without one).
float widthOf(const GameObject* o) {
    if (!o) return 1.0f;
    const Vec3 scale = o->lossyScale();
    if (const auto* box = o->get<BoxCollider>()) return std::fabs(box->size.x * scale.x);
    if (const auto* ball = o->get<SphereCollider>()) return std::fabs(2.0f * ball->radius * scale.x);
    return 1.0f;
}

}  // namespace

CookBot::CookBot(Engine& e, std::optional<Pace> pace) : e_(e), pace_(pace), random_(e.config().seed) {}

CookBot& CookBot::attach(Engine& e) { return attach(e, paceNamed(e.config().botPace)); }

CookBot& CookBot::attach(Engine& e, std::optional<Pace> pace) {
    auto bot = std::make_shared<CookBot>(e, pace);
    e.addInputFeedHook([bot] { bot->step(); });
    return *bot;
}

void CookBot::step() {
    seeScene();
    if (!hands_.busy() && e_.frameCount() >= nextLook_ && e_.time().unscaledMicros() >= nextLookUs_ && !adInTheWay()) {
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
    nextLookUs_ = 0;
    nextAdSearch_ = 0;
    noticedCount_ = readCount_ = 0;
    candied_ = ObjRef();
    candyJar_ = e_.world().findByPath(kCandyJar);
    candyStock_ = e_.world().findByPath(kCandyStock);
}

// A paced bot rests by the clock, so that a slow window does not slow the person down.
void CookBot::rest(int frames) {
    if (pace_)
        nextLookUs_ = e_.time().unscaledMicros() + frames * kFrameUs;
    else
        nextLook_ = e_.frameCount() + frames;
}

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
    const bool tapped =
        (scene == kMenuScene && tapButton(kPlayButton)) || (scene == kModeScene && tapButton(kFreePlayButton));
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
        return move(patty->position(), bin->position(), widthOf(bin));
    if (pace_) {
        notice();
        if (handCandy()) return;
    }
    bool binThePlate = false;
    const SeenCustomer* c = chooseCustomer(binThePlate);
    if (binThePlate) return move(plate->position(), bin->position(), widthOf(bin));
    if (!c) return rest(kIdleGlanceFrames);
    if (pace_ && readFirst(*c)) return;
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
        if (s.customers[i].who == target_ && plateFits(s.customers[i]) && attended(s.customers[i]))
            return &s.customers[i];
    const SeenCustomer* best = nullptr;
    bool anyInMind = false;
    for (int i = 0; i < s.customerCount; ++i) {
        const SeenCustomer& c = s.customers[i];
        if (!attended(c)) continue;
        anyInMind = true;
        if (plateFits(c) && (!best || c.patience < best->patience)) best = &c;
    }
    binThePlate = !best && anyInMind && s.plateCount > 0;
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
    if (k == c.layers) return move(plate->position(), c.at, widthOf(c.who.get()));
    if (c.side == looks::kFullCup && !s.cup && startCoffee()) return;
    bool pattyAhead = false;
    for (int i = k; i < c.layers; ++i) pattyAhead = pattyAhead || c.burger[i] == looks::kRawPatty;
    if (pattyAhead && !s.grillItem &&
        take(kitchen_.ingredientShowing(looks::kRawPatty), grill->position(), widthOf(grill)))
        return;
    if (c.burger[k] != looks::kRawPatty) {
        take(kitchen_.ingredientShowing(c.burger[k]), plate->position(), widthOf(plate));
        return;
    }
    if (GameObject* patty = s.grillItem.get(); patty && s.grillItemLook == looks::kCookedPatty)
        move(patty->position(), plate->position(), widthOf(plate));
}

void CookBot::serveSide(const SeenCustomer& c) {
    const Sight& s = sight_;
    if (c.side != looks::kFullCup) {
        take(kitchen_.sideFor(c.side), c.at, widthOf(c.who.get()));
        return;
    }
    if (GameObject* cup = s.cup.get(); cup && s.cupLook == looks::kFullCup)
        return move(cup->position(), c.at, widthOf(c.who.get()));
    if (!s.cup) startCoffee();
}

bool CookBot::startCoffee() {
    GameObject* machine = kitchen_.coffeeMaker.get();
    return machine && take(kitchen_.sideFor(looks::kFullCup), machine->position(), widthOf(machine));
}

// An item from a dispenser carried to `to`, unless the dispenser still rests from the last take.
bool CookBot::take(Dispenser* d, const Vec3& to, float width) {
    GameObject* at = d ? d->at.get() : nullptr;
    const int64_t now = e_.time().gameMicros();
    if (!at || now <= d->lastTakeUs + kDispenserRestUs) return false;
    move(at->position(), to, width);
    d->lastTakeUs = now + leadUs_;  // a paced finger lands on the dispenser later than it looked
    return true;
}

void CookBot::move(const Vec3& from, const Vec3& to, float width) {
    if (!pace_) return hands_.drag(from, to);
    const Pace& p = *pace_;
    Vec3 end = to;
    if (random_.value() < p.slipChance) {
        // Off the target: beside it in some direction, far enough to miss it.
        const float angle = random_.value() * 6.2831853f;
        const float off = width * (kSlipWidths + random_.value() - 0.5f);
        end = to + Vec3(std::cos(angle) * off, std::sin(angle) * off, 0);
    }
    const Vec3 finger = hands_.finger();
    const float toFrom = std::hypot(from.x - finger.x, from.y - finger.y);
    const float across = std::hypot(end.x - from.x, end.y - from.y);
    // The item picked up is about as wide as the thing it came from: a dispenser a finger's
    // landing place, the target the release's.
    const int think = framesFor(p.decisionS);
    const int air = think + framesFor(fittsSeconds(p, toFrom, 1.0f));
    const int drag = framesFor(fittsSeconds(p, across, width));
    leadUs_ = static_cast<int64_t>(air) * kFrameUs;
    hands_.glide(from, end, leadUs_, static_cast<int64_t>(drag) * kFrameUs);
}

// The seated customers in the order they were first seen; one gone is forgotten.
void CookBot::notice() {
    const Sight& s = sight_;
    auto seen = [&](const ObjRef& r) {
        for (int i = 0; i < s.customerCount; ++i)
            if (s.customers[i].who == r) return true;
        return false;
    };
    int kept = 0;
    for (int i = 0; i < noticedCount_; ++i)
        if (seen(noticed_[i])) noticed_[kept++] = noticed_[i];
    noticedCount_ = kept;
    for (int i = 0; i < s.customerCount && noticedCount_ < kMaxNoticed; ++i) {
        bool known = false;
        for (int j = 0; j < noticedCount_; ++j) known = known || noticed_[j] == s.customers[i].who;
        if (!known) noticed_[noticedCount_++] = s.customers[i].who;
    }
    kept = 0;
    for (int i = 0; i < readCount_; ++i)
        if (seen(read_[i])) read_[kept++] = read_[i];
    readCount_ = kept;
}

// Every customer at the machine's pace; a paced bot keeps the first `attention` noticed in mind.
bool CookBot::attended(const SeenCustomer& c) const {
    if (!pace_ || pace_->attention == 0) return true;
    for (int i = 0; i < noticedCount_ && i < pace_->attention; ++i)
        if (noticed_[i] == c.who) return true;
    return false;
}

// An order not read yet is read now: the bot looks at the bubble for the reading time.
bool CookBot::readFirst(const SeenCustomer& c) {
    for (int i = 0; i < readCount_; ++i)
        if (read_[i] == c.who) return false;
    if (readCount_ < kMaxNoticed) read_[readCount_++] = c.who;
    rest(framesFor(pace_->readingS));
    return true;
}

// Candy from the jar to the most impatient customer in mind whose bar is under a fifth,
// while the jar shows and its label shows candy left; once a customer until it is served.
bool CookBot::handCandy() {
    if (!pace_->usesCandy) return false;
    GameObject* jar = candyJar_.get();
    if (!jar || !jar->activeInHierarchy()) return false;  // a level without candy shows no jar
    const GameObject* stock = candyStock_.get();
    const TextMesh* label = stock ? stock->get<TextMesh>() : nullptr;
    if (!label || label->text.size() < 2 || label->text == "x0") return false;
    const SeenCustomer* who = nullptr;
    for (int i = 0; i < sight_.customerCount; ++i) {
        const SeenCustomer& c = sight_.customers[i];
        if (c.patience < kCandyPatience && c.who != candied_ && attended(c) && (!who || c.patience < who->patience))
            who = &c;
    }
    if (!who) return false;
    candied_ = who->who;
    move(jar->position(), who->at, widthOf(who->who.get()));
    return true;
}

// --bot: the bot plays from the first scene on.
SH_REGISTER_STARTUP(CookBot, [](Engine& e) {
    if (e.config().bot) CookBot::attach(e);
});

}  // namespace sh::bot
