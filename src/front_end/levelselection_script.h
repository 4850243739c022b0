#pragma once
// The career map's UI back button: back to the mode selection, in free play.
// It plays no sound; its other operations do nothing. The device's back key
// does what the button does (the player came from the mode selection).
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class levelselectionScript : public Component {
    SH_COMPONENT(levelselectionScript)
public:
    void methods(MethodTable& m) override;
    void update() override;

    void backbtn();
    void selectbtn() {}
    void levelselection() {}
    void LevelSelectionFunction() {}
};

}  // namespace sh
