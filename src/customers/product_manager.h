#pragma once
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
    std::vector<int> ingredientsIDs;
};
}  // namespace sh
