/*
 * Turns an index into one of the listed clips for the object's audio source; an index outside the
 * list is logged and plays nothing.
 */
#include "effects/sfx_player.h"

#include "platform/audio/audio.h"
#include "platform/engine/engine.h"

namespace sh {

void SfxPlayer::fields(FieldVisitor& f) { f("Sfx", Sfx); }

void SfxPlayer::validate(Validation& v) {
    if (!gameObject().get<AudioSource>()) v.fail("Sfx", "the player needs an AudioSource on its object");
}

void SfxPlayer::playSfx(int index) {
    // With 3 clips, 0 to 2 pass; an empty list refuses every index.
    if (index < 0 || index >= static_cast<int>(Sfx.size())) {
        engine().log().warning("SfxPlayer on \"" + gameObject().path() + "\": no clip at index " +
                               std::to_string(index) + " (it has " + std::to_string(Sfx.size()) + ")");
        return;
    }
    playIfIdle(get<AudioSource>(), Sfx[static_cast<size_t>(index)]);
}

SH_REGISTER_COMPONENT(SfxPlayer);

}  // namespace sh
