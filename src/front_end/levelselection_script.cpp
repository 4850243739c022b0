/*
 * Leads from the career map back to the mode selection; the back key and the bound button share
 * backbtn, so both leave the same stored mode.
 */
#include "front_end/levelselection_script.h"

#include "front_end/settings_keys.h"
#include "platform/core/scene_manager.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/settings/settings_store.h"

namespace sh {

void levelselectionScript::methods(MethodTable& m) {
    m("backbtn", [this] { backbtn(); });
    m("selectbtn", [this] { selectbtn(); });
    m("levelselection", [this] { levelselection(); });
    m("LevelSelectionFunction", [this] { LevelSelectionFunction(); });
}

void levelselectionScript::update() {
    if (engine().input().keyWentDown(Key::Escape)) backbtn();
}

void levelselectionScript::backbtn() {
    // Replaces the career mode stored on the way in, before the next scene is requested.
    engine().settings().setString(keys::kGameMode, keys::kModeFreeplay);
    engine().scenes().load("mode");
}

SH_REGISTER_COMPONENT(levelselectionScript);

}  // namespace sh
