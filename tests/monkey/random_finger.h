#pragma once
// The random player: one finger and three keys, driven by its own seeded
// generator. Each gesture is a tap, a drag from one thing to another, a long
// hold, a burst of several events in one frame, a key press (P, R, Escape) or a
// rest. Most gestures start on something the player can touch (an object with
// a collider, a UI element), the rest anywhere on the screen.
#include <random>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/input/input.h"

namespace sh::monkey {

class RandomFinger {
public:
    explicit RandomFinger(uint64_t seed) : rng_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    // The engine it plays on (a new one after the game quits); the gesture starts over.
    void setEngine(Engine& e) {
        e_ = &e;
        left_ = 0;
        down_ = false;
    }
    // Queues this frame's events (call before each frame).
    void play();
    std::string summary() const;

private:
    enum class Gesture { Rest, Tap, Drag, Hold, Burst, Key };
    void begin();
    Vec2 somewhere();
    Vec2 somethingTouchable();
    void push(InputEvent::Type t, Vec2 p = Vec2(0), Key k = Key::P);
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    float unit() { return std::uniform_real_distribution<float>(0, 1)(rng_); }

    Engine* e_ = nullptr;
    std::mt19937_64 rng_;
    Gesture g_ = Gesture::Rest;
    int left_ = 0;  // frames left in the gesture
    bool down_ = false;
    Vec2 at_{0}, to_{0};
    Key key_ = Key::P;
    long long counts_[6] = {};
    std::vector<Vec2> touchable_;
};

}  // namespace sh::monkey
