#pragma once
// The game's own player (--bot; the career tests play with it). It plays as a
// player does: its eyes are what the screen shows (bot_sight.h), its hand is
// one finger whose touches go into the engine's input queue (bot_hands.h). It
// never calls into the game's components or reads their fields.
//   main menu   taps Play, then Free play: a demo that runs for ever
//   game scene  serves the seated customers, the most impatient first: puts a
//               patty on the grill and a cup in the coffee maker before it stacks
//               the rest, stacks the burger in order, carries the plate over,
//               then the side order (fries, soda, coffee); bins a burnt patty and
//               a plate that no waiting customer's burger starts with; rests while
//               the pause panel is up and stops at the end panel
//   ad cards    closed once they offer their close control
// With "Tap to move" stored on, it carries every item by two taps, not a drag.
// It looks and moves once a frame, before the frame's input is read, so it sees
// what the last frame left on the screen.
#include <string>

#include "bot/bot_hands.h"
#include "bot/bot_sight.h"

namespace sh {
class Engine;
}

namespace sh::bot {

class CookBot {
public:
    // A bot that plays in `e` from the next frame on, for as long as the engine lives.
    static CookBot& attach(Engine& e);
    explicit CookBot(Engine& e) : e_(e) {}
    CookBot(const CookBot&) = delete;
    CookBot& operator=(const CookBot&) = delete;

    // This frame's look and touch.
    void step();

private:
    void seeScene();
    void findAdScreens();
    bool adInTheWay();
    void frontEnd();
    void cook();
    const SeenCustomer* chooseCustomer(bool& binThePlate);
    bool plateFits(const SeenCustomer& c) const;
    void makeBurger(const SeenCustomer& c);
    void serveSide(const SeenCustomer& c);
    bool take(Dispenser* d, const Vec3& to);
    bool startCoffee();
    bool tapButton(const std::string& name);
    void rest(int frames);

    Engine& e_;
    Hands hands_;
    Kitchen kitchen_;
    Sight sight_;
    bool inKitchen_ = false;
    std::string scene_;
    ObjRef sceneMark_;  // an object of the scene last seen: gone once a scene is (re)loaded
    ObjRef target_;     // the customer being served
    int64_t nextLook_ = 0;
    ObjRef adCard_, adVideo_;
    int64_t nextAdSearch_ = 0;
};

}  // namespace sh::bot
