#include "kitchen/product_mover.h"

namespace sh {


SH_REGISTER_COMPONENT(ProductMover);

}  // namespace sh
