#pragma once
// The definition record of one product (a burger): its base price and its
// ingredient ids, bottom first, in the order they must be stacked.
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class ProductManager : public Component {
    SH_COMPONENT(ProductManager)
public:
    int price = 100;
    int totalIngredients = 0;
    // Only the first totalIngredients entries count.
    std::vector<int> ingredientsIDs;

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;

    // The record as a product template describes it, without making a copy
    // (customers check their menu against it when a scene loads). False when
    // the template's root carries no ProductManager.
    static bool readTemplate(Engine& e, const Template& t, ProductManager& out);
    // The name a copy of the template takes: its root object's name.
    static std::string_view productName(const Template& t);
};
}  // namespace sh
