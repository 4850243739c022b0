#include "side_orders/candy_mover.h"

namespace sh {


SH_REGISTER_COMPONENT(CandyMover);

}  // namespace sh
