#pragma once
// What the bot sees of the game scene, read as a player reads the screen: the
// pictures shown (each visible renderer's material), what is visible at all,
// where things are, and the panels that cover the diner. It never reads a game
// component's fields.
//   Kitchen    the furniture, found once per scene: the ingredient dispensers by
//              the picture on their tray, the side-order dispensers by their own
//              picture, the plate, the grill and its light, the bin, the coffee
//              maker, the end and pause panels
//   customers  the seated ones with their order showing: the burger's layers in
//              the bubble (bottom first), the side order's picture, the length of
//              the patience bar; a served or cross face, an empty patience bar or
//              a hidden bubble tells that a customer leaves
//   plate      the pictures stacked on the serving plate, bottom first
//   grill      the light's picture and the patty lying on the grill
//   coffee     the cup standing in the coffee maker and its picture
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/handle.h"
#include "platform/core/types.h"

namespace sh {
class Engine;
class GameObject;
}  // namespace sh

namespace sh::bot {

// The game's pictures the bot knows by heart, as a player learns them.
namespace looks {
inline constexpr std::string_view kRawPatty = "ing_patty_raw";
inline constexpr std::string_view kCookedPatty = "ing_patty_cooked";
inline constexpr std::string_view kBurntPatty = "ing_patty_burnt";
inline constexpr std::string_view kGrillBurnt = "light_burnt";
inline constexpr std::string_view kEmptyCup = "side_coffee_empty";
inline constexpr std::string_view kFullCup = "side_coffee_full";
// Endings of a customer's looks once it leaves.
inline constexpr std::string_view kServedFace = "_served";
inline constexpr std::string_view kCrossFace = "_wrong";
}  // namespace looks

// The picture an object shows: its renderer's material, empty when it shows none.
std::string_view lookOf(const GameObject& o);

struct Dispenser {
    ObjRef at;
    std::string look;                    // the picture it shows
    int64_t lastTakeUs = INT64_MIN / 2;  // game time of the bot's last take (its cooldown)
};

struct Kitchen {
    static constexpr int kMaxIngredients = 12, kMaxSides = 6;
    std::array<Dispenser, kMaxIngredients> ingredients;
    int ingredientCount = 0;
    std::array<Dispenser, kMaxSides> sides;
    int sideCount = 0;
    ObjRef plate, grill, grillLight, bin, coffeeMaker, endPanel, pausePanel;

    // Finds the furniture of the active scene; false in a scene without a kitchen.
    bool find(Engine& e);
    // The ingredient dispenser whose tray shows the look (a raw patty's for a patty).
    Dispenser* ingredientShowing(std::string_view look);
    // The side-order dispenser whose item is the look once ready (an empty cup for a full one).
    Dispenser* sideFor(std::string_view look);
};

struct SeenCustomer {
    static constexpr int kMaxLayers = 8;
    ObjRef who;
    Vec3 at{0};
    float patience = 0;  // the patience bar's length, 1 full
    int layers = 0;      // burger layers wanted; 0 once the burger is served
    std::array<std::string_view, kMaxLayers> burger{};
    std::string_view side;  // empty: no side order, or it is served
};

struct Sight {
    static constexpr int kMaxCustomers = 8, kMaxStack = 8;
    std::array<SeenCustomer, kMaxCustomers> customers;  // seated, waiting for something
    int customerCount = 0;
    std::array<std::string_view, kMaxStack> plate{};
    int plateCount = 0;
    std::string_view grillLight;
    ObjRef grillItem;  // the patty on the grill
    std::string_view grillItemLook;
    ObjRef cup;  // the cup in the coffee maker
    std::string_view cupLook;
    bool sessionOver = false;  // the end panel is up
    bool paused = false;       // the pause panel is up
};

// Looks at the screen; `k` names the furniture (Kitchen::find).
void look(Engine& e, Kitchen& k, Sight& out);

}  // namespace sh::bot
