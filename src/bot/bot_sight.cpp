/*
 * Turns the live scene into two plain records: a Kitchen of object handles that is filled once,
 * and a Sight that is rebuilt on every look. Kitchen::find has to run first, because look reaches
 * the plate, the grill, the coffee maker and the panels through its handles, and readCustomer
 * sorts order icons into layers and sides by the dispensers it found. Every picture passes through
 * lookOf, and stacks are put in order by height. The pictures in a Sight are views into material
 * names, whereas a Kitchen keeps its own copies.
 */
#include "bot/bot_sight.h"

#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/render/render.h"

namespace sh::bot {

namespace {

// Tags and object names of the game scene that the furniture and customers carry.
const std::string kIngredientTag = "ingredient";
const std::string kSideTag = "sideRequest";
const std::string kCustomerTag = "customer";
const std::string kTray = "Tray";
const std::string kOverhead = "Overhead";
const std::string kBubble = "RequestBubble";
const std::string kBarBack = "PatienceBarBG";
const std::string kBar = "PatienceBarFG";
// A cup counts as standing in the coffee maker this close to it.
constexpr float kInMachine = 1.5f;

bool endsWith(std::string_view s, std::string_view end) {
    // The size test comes first because the subtraction is unsigned: a shorter s would wrap to a
    // huge start position and compare would throw.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Burnt counts too, since CookBot::cook bins a burnt patty it finds as the grill item.
bool isPatty(std::string_view l) {
    return l == looks::kRawPatty || l == looks::kCookedPatty || l == looks::kBurntPatty;
}

// Keeps the first n entries sorted by height, lowest first (a handful at most).
template <size_t N>
void sortByHeight(std::array<std::string_view, N>& looksOut, std::array<float, N>& heights, int n) {
    // Insertion sort that swaps both arrays together, so each picture keeps its height: 0.3, 0.1,
    // 0.2 becomes 0.1, 0.3, 0.2 and then 0.1, 0.2, 0.3. Equal heights keep their order, and n of 0
    // or 1 changes nothing.
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && heights[j] < heights[j - 1]; --j) {
            std::swap(heights[j], heights[j - 1]);
            std::swap(looksOut[j], looksOut[j - 1]);
        }
}

// Null passes through, so lookups can be chained and tested once at the end.
GameObject* child(GameObject* o, const std::string& name) { return o ? o->findChild(name) : nullptr; }

// A seated customer waiting for something, or false (walking in, leaving, all served).
bool readCustomer(GameObject& o, Kitchen& k, SeenCustomer& c) {
    GameObject* bubble = child(child(&o, kOverhead), kBubble);
    GameObject* bar = child(child(&o, kBarBack), kBar);
    if (!bubble || !bubble->activeInHierarchy() || !bar || lookOf(*bar).empty()) return false;
    const std::string_view face = lookOf(o);
    if (endsWith(face, looks::kServedFace) || endsWith(face, looks::kCrossFace)) return false;
    // The slot may hold leftovers from a customer that was rejected at the last line, so it is
    // cleared before filling.
    c = SeenCustomer{};
    c.who = o.ref();
    c.at = o.position();
    c.patience = bar->localScale().x;
    std::array<float, SeenCustomer::kMaxLayers> heights{};
    for (const ObjRef& r : bubble->children()) {
        GameObject* icon = r.get();
        if (!icon || !icon->activeInHierarchy()) continue;
        std::string_view l = lookOf(*icon);
        if (l.empty()) continue;
        // An order shows its patty cooked, as wanted; the patty comes raw from its dispenser.
        if (l == looks::kCookedPatty) l = looks::kRawPatty;
        // With all eight layers taken, a further ingredient icon is dropped, which keeps both
        // arrays within bounds.
        if (k.ingredientShowing(l) && c.layers < SeenCustomer::kMaxLayers) {
            heights[c.layers] = icon->position().y;
            c.burger[c.layers++] = l;
        } else if (k.sideFor(l)) {
            c.side = l;
        }
    }
    // CookBot::plateFits compares plate and burger index by index, so both must run from the
    // bottom up.
    sortByHeight(c.burger, heights, c.layers);
    return c.layers > 0 || !c.side.empty();
}

void readPlate(Kitchen& k, Sight& s) {
    GameObject* plate = k.plate.get();
    if (!plate) return;
    std::array<float, Sight::kMaxStack> heights{};
    for (const ObjRef& r : plate->children()) {
        GameObject* item = r.get();
        // The count check also guards the writes below, as heights and s.plate both hold kMaxStack
        // entries.
        if (!item || item->destroyed() || !item->activeInHierarchy() || s.plateCount == Sight::kMaxStack) continue;
        const std::string_view l = lookOf(*item);
        if (l.empty()) continue;
        heights[s.plateCount] = item->position().y;
        s.plate[s.plateCount++] = l;
    }
    sortByHeight(s.plate, heights, s.plateCount);
}

void readMachines(Kitchen& k, Sight& s) {
    if (GameObject* light = k.grillLight.get()) s.grillLight = lookOf(*light);
    if (GameObject* grill = k.grill.get())
        for (const ObjRef& r : grill->children())
            if (GameObject* item = r.get(); item && !item->destroyed() && isPatty(lookOf(*item))) {
                s.grillItem = r;
                s.grillItemLook = lookOf(*item);
            }
    if (GameObject* machine = k.coffeeMaker.get())
        for (const ObjRef& r : machine->children()) {
            GameObject* item = r.get();
            // A cup parented to the machine but 1.5 or more away is not taken as standing in it.
            if (!item || item->destroyed() || distance(item->position(), machine->position()) >= kInMachine) continue;
            const std::string_view l = lookOf(*item);
            if (l == looks::kEmptyCup || l == looks::kFullCup) {
                s.cup = r;
                s.cupLook = l;
            }
        }
}

}  // namespace

// The view points into the material's name, so whoever keeps it longer must copy it, as
// Kitchen::find does.
std::string_view lookOf(const GameObject& o) {
    const Renderer* r = o.get<Renderer>();
    if (!r || !r->enabled()) return {};
    const Material* m = r->currentMaterial();
    return m ? std::string_view(m->name) : std::string_view();
}

bool Kitchen::find(Engine& e) {
    *this = Kitchen{};
    World& w = e.world();
    plate = w.findByPath("ServerPlate");
    grill = w.findByPath("Grill");
    grillLight = w.findByPath("GrillLight");
    bin = w.findByPath("TrashBin");
    coffeeMaker = w.findByPath("SideOrders/CoffeeMaker");
    endPanel = w.findByPath("EndGamePanel");
    pausePanel = w.findByPath("PausePanel");
    w.forEachWithTag(kIngredientTag, [&](GameObject& o) {
        GameObject* tray = o.findChild(kTray);
        // The look is the tray's, not the dispenser's own; an object without a tray is skipped.
        if (tray && ingredientCount < kMaxIngredients)
            ingredients[ingredientCount++] = {o.ref(), std::string(lookOf(*tray))};
    });
    w.forEachWithTag(kSideTag, [&](GameObject& o) {
        if (sideCount < kMaxSides) sides[sideCount++] = {o.ref(), std::string(lookOf(o))};
    });
    // The light, the coffee maker, the panels and the side dispensers may be missing; their users
    // test for that.
    return plate && grill && bin && ingredientCount > 0;
}

// Points into this Kitchen's array, so CookBot::take can store the take time through it.
Dispenser* Kitchen::ingredientShowing(std::string_view l) {
    for (int i = 0; i < ingredientCount; ++i)
        if (ingredients[i].look == l) return &ingredients[i];
    return nullptr;
}

Dispenser* Kitchen::sideFor(std::string_view l) {
    // A full cup is what the coffee maker makes of the empty one the dispenser gives.
    const std::string_view given = l == looks::kFullCup ? looks::kEmptyCup : l;
    for (int i = 0; i < sideCount; ++i)
        if (sides[i].look == given) return &sides[i];
    return nullptr;
}

void look(Engine& e, Kitchen& k, Sight& s) {
    s = Sight{};
    if (GameObject* p = k.endPanel.get()) s.sessionOver = p->activeInHierarchy();
    if (GameObject* p = k.pausePanel.get()) s.paused = p->activeInHierarchy();
    e.world().forEachWithTag(kCustomerTag, [&](GameObject& o) {
        // Each customer is read straight into the next free slot, which counts only if
        // readCustomer accepts it; otherwise the next one overwrites it.
        if (s.customerCount < Sight::kMaxCustomers && readCustomer(o, k, s.customers[s.customerCount]))
            ++s.customerCount;
    });
    readPlate(k, s);
    readMachines(k, s);
}

}  // namespace sh::bot
