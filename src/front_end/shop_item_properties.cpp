/*
 * Checks an item's number and price, and writes the price on its tag in awake, early enough for
 * ShopController::start to replace it with the owned text on a bought item.
 */
#include "front_end/shop_item_properties.h"

#include <string>

#include "platform/core/text_table.h"
#include "platform/engine/engine.h"

namespace sh {

void ShopItemProperties::validate(Validation& v) {
    if (itemIndex < 1) v.fail("itemIndex", "an item number counts from 1, got " + std::to_string(itemIndex));
    if (itemPrice < 0) v.fail("itemPrice", "a price cannot be negative, got " + std::to_string(itemPrice));
}

void ShopItemProperties::awake() {
    if (TextMesh* label = priceTag.component())
        label->setText(engine().texts().format("shop.price", {std::to_string(itemPrice)}));
}

SH_REGISTER_COMPONENT(ShopItemProperties);

}  // namespace sh
