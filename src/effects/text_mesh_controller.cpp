#include "effects/text_mesh_controller.h"

namespace sh {


SH_REGISTER_COMPONENT(TextMeshController);

}  // namespace sh
