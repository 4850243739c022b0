/*
 * Registers the marker component; there is no behaviour to implement.
 */
#include "front_end/coinpack_properties.h"

namespace sh {

SH_REGISTER_COMPONENT(CoinpackProperties);

}  // namespace sh
