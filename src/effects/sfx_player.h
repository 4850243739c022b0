#pragma once
// Plays one of `Sfx`, chosen by index, on the sound source of its own object
// (only when that source is not already playing).
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class SfxPlayer : public Component {
    SH_COMPONENT(SfxPlayer)
public:
    std::vector<ClipRef> Sfx;

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void playSfx(int index);
};

}  // namespace sh
