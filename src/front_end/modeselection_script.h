#pragma once
// The mode selection: free play starts the game at once, career opens the map.
// Every operation first plays the tap sound. The device's back key does what
// the back button does.
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class AudioSource;

class ModeselectionScript : public Component {
    SH_COMPONENT(ModeselectionScript)
public:
    Ref<AudioSource> tapsfx;

    void fields(FieldVisitor& f) override;
    void methods(MethodTable& m) override;
    void update() override;

    void selectbtn();
    void backbtn();
    void freemodebtn();
    void careermodebtn();

private:
    void playTap();
};

}  // namespace sh
