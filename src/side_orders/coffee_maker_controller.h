#pragma once
// The coffee maker: holds one raw side item at a time, works on it for
// processTimer seconds of game time (status light on, pouring shown) and
// keeps it until the processed item is handed over. Side items drive isOn,
// isEmpty and progress; the machine shows them: a bar filling while it works,
// and "Ready!" while a processed item waits in it.
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class TextMesh;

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
    float progress = 0;                  // 0..1 of the item being worked on
    ObjRef progressBar;                  // shown while it works (optional)
    ObjRef progressFill;                 // inside the bar: its local x scale is the progress
    Ref<TextMesh> statusLabel;           // "Ready!" while a processed item waits (optional)

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void start() override;
    void update() override;

    void playSfx();

private:
    void show(bool working);
    void showProgress(bool working);
};

}  // namespace sh
