#pragma once
// The rules random play checks after every frame:
// - seats: the seats the session controller marks taken are exactly the seats of
//   the live customers, one customer a seat;
// - the delivery queue: its count is the number of items stacked on the plate
//   (the plate's children), and its content their ingredient ids in stacking order;
// - the hand: one frame after a touch ends (no touch, button up) nothing is in
//   hand and no carry flag is up, in every frame the scene runs (not under a
//   full-screen ad);
// - scene loads: once the old scene is gone, only the objects kept alive across
//   loads (and their children) remain.
#include <string>

#include "platform/engine/engine.h"

namespace sh::monkey {

class Invariants {
public:
    explicit Invariants(Engine& e);
    // Empty when every rule holds; otherwise what is broken.
    std::string check();
    size_t loadsSeen() const { return loads_; }

private:
    std::string seats() const;
    std::string deliveryQueue() const;
    std::string hand() const;
    void afterOldSceneGone();

    Engine& e_;
    std::string leaked_;
    size_t loads_ = 0;
    uint64_t lastSerial_ = 0;  // the newest object seen at the last check
};

}  // namespace sh::monkey
