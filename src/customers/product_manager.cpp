#include "customers/product_manager.h"

namespace sh {


SH_REGISTER_COMPONENT(ProductManager);

}  // namespace sh
