#include "kitchen/trash_bin_controller.h"

namespace sh {


SH_REGISTER_COMPONENT(TrashBinController);

}  // namespace sh
