#pragma once
// One 3D item for sale in the shop: its number (the record "shopItem-" +
// itemIndex, counted from 1), its price and the 3D label that shows the price.
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/render/render.h"

namespace sh {

class ShopItemProperties : public Component {
    SH_COMPONENT(ShopItemProperties)
public:
    int itemIndex = 0;
    int itemPrice = 0;
    Ref<TextMesh> priceTag;

    void fields(FieldVisitor& f) override {
        f("itemIndex", itemIndex);
        f("itemPrice", itemPrice);
        f("priceTag", priceTag);
    }
    void validate(Validation& v) override;
    void awake() override;
};

}  // namespace sh
