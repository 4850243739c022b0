#include "front_end/career_map_manager.h"

namespace sh {

int CareerMapManager::userLevelAdvance = 0;

SH_REGISTER_COMPONENT(CareerMapManager);

}  // namespace sh
