/*
 * Moves the game to the next entry of the text table's language list and hands the choice to the
 * engine.
 */
#include "front_end/language_chooser.h"

#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"

namespace sh {

void LanguageChooser::NextLanguage() {
    if (AudioSource* tap = tapSfx.component()) tap->play();
    const TextTable& texts = engine().texts();
    const auto& all = texts.languages();
    auto at = std::find(all.begin(), all.end(), texts.language());
    // With three languages, index 2 gives (2 + 1) % 3 = 0; a current language missing from the
    // list also leads to index 0.
    const size_t next = at == all.end() ? 0 : (static_cast<size_t>(at - all.begin()) + 1) % all.size();
    engine().log().info("Language: " + all[next]);
    engine().setLanguage(all[next]);
}

SH_REGISTER_COMPONENT(LanguageChooser);

}  // namespace sh
