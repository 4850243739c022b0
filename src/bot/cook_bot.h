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
//
// With a pace (--bot-pace, bot_pace.h) it plays as a person: it reads an order
// before its first step and thinks before each step, its finger travels in the
// air and drags at the speed Fitts' law gives, a release now and then misses
// its target (what is lost is fetched again, a plate that fits nobody goes to
// the bin, both as the screen shows them), it keeps only so many orders in mind
// (the first it noticed), and an expert hands out candy to a customer whose
// patience is under a fifth where candy is allowed. Its slips come from --seed.
#include <array>
#include <optional>
#include <string>

#include "bot/bot_hands.h"
#include "bot/bot_pace.h"
#include "bot/bot_sight.h"

namespace sh {
class Engine;
}

namespace sh::bot {

class CookBot {
public:
    // A bot that plays in `e` from the next frame on, for as long as the engine lives, at
    // the pace the engine's configuration names (the machine's own when it names none).
    static CookBot& attach(Engine& e);
    static CookBot& attach(Engine& e, std::optional<Pace> pace);
    explicit CookBot(Engine& e, std::optional<Pace> pace = std::nullopt);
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
    bool take(Dispenser* d, const Vec3& to, float width);
    bool startCoffee();
    bool tapButton(const std::string& name);
    void rest(int frames);
    // A drag from `from` to `to`, the target `width` world units across: at once at the
    // machine's pace, else at the pace's speed (and now and then off the target).
    void move(const Vec3& from, const Vec3& to, float width);
    // Paced: who is kept in mind, and whether an order still needs reading first.
    void notice();
    bool attended(const SeenCustomer& c) const;
    bool readFirst(const SeenCustomer& c);
    bool handCandy();

    Engine& e_;
    Hands hands_;
    Kitchen kitchen_;
    Sight sight_;
    bool inKitchen_ = false;
    std::string scene_;
    ObjRef sceneMark_;  // an object of the scene last seen: gone once a scene is (re)loaded
    ObjRef target_;     // the customer being served
    int64_t nextLook_ = 0;
    int64_t nextLookUs_ = 0;  // paced: the clock's time of the next look
    ObjRef adCard_, adVideo_;
    int64_t nextAdSearch_ = 0;

    std::optional<Pace> pace_;
    PaceRandom random_;
    int64_t leadUs_ = 0;  // paced: the game time from a look until its drag's finger lands
    static constexpr int kMaxNoticed = Sight::kMaxCustomers;
    std::array<ObjRef, kMaxNoticed> noticed_{};  // seated customers, the first noticed first
    int noticedCount_ = 0;
    std::array<ObjRef, kMaxNoticed> read_{};  // whose order has been read
    int readCount_ = 0;
    ObjRef candied_;  // the customer last handed a candy
    ObjRef candyJar_, candyStock_;
};

}  // namespace sh::bot
