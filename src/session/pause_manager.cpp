#include "session/pause_manager.h"

namespace sh {

bool PauseManager::isPaused = false;

SH_REGISTER_COMPONENT(PauseManager);

}  // namespace sh
