#include "front_end/sound_settings.h"

#include <algorithm>
#include <cmath>

#include "front_end/settings_keys.h"
#include "platform/audio/audio.h"
#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "platform/settings/settings_store.h"

namespace sh {

float storedEffectsVolume(const SettingsStore& s) {
    // A store from before this key plays its effects at full volume, as it always did.
    const float v = s.getFloat(keys::kSfxVolume, keys::kSfxVolumeDefault);
    return std::isnan(v) ? keys::kSfxVolumeDefault : std::clamp(v, 0.0f, 1.0f);
}

void applyStoredEffectsVolume(Engine& e) { e.audio().setEffectsVolume(storedEffectsVolume(e.settings())); }

SH_REGISTER_STARTUP(SoundSettings, applyStoredEffectsVolume);

}  // namespace sh
