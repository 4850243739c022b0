#pragma once
// The coffee maker: holds one raw side item at a time, works on it for
// processTimer seconds of game time (status light on, pouring shown) and
// keeps it until the processed item is handed over. Side items drive isOn
// and isEmpty; the machine shows them.
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class CoffeeMakerController : public Component {
    SH_COMPONENT(CoffeeMakerController)
public:
    // Seconds one item takes; nothing changes it.
    static float processTimer;

    bool isOn = false;
    bool isEmpty = true;
    ClipRef processSfx;
    ObjRef lightGO;
    ObjRef pourGO;
    std::vector<MaterialRef> statusMat;  // idle, working

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void start() override;
    void update() override;

    void playSfx();

private:
    void show(bool working);
};

}  // namespace sh
