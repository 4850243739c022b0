// The key table is header-only; this file keeps the front end's library target non-empty
// until its components arrive, and documents the markers the shops store.
#include "front_end/settings_keys.h"

namespace sh::keys {
// "buyitem_seat" stores 1, "buyitem_juke" 2 and "buyitem_flowers" 3: each reader
// compares with exactly its own marker.
static_assert(sizeof(kBuyItemSeat) > 0);
}  // namespace sh::keys
