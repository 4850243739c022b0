#pragma once
// An ingredient dispenser: a finger that lands on it or slides over it takes
// one item out, which then follows the finger (ProductMover). Ready items go
// straight to the plate; raw ones (needsProcess) must be cooked on the grill.
// The dispensers also own the scene's one "something is held" flag and clear
// it in every frame in which the screen is not touched.
#include <string>
#include <vector>

#include "kitchen/item_dispenser.h"
#include "platform/core/registry.h"

namespace sh {

class IngredientsController : public ItemDispenser {
    SH_COMPONENT(IngredientsController)
public:
    // The cooldown is 1.0 s, whatever the scene holds (awake sets it again).
    IngredientsController() : ItemDispenser(1.0f) {}

    std::vector<TemplateRef> ingredientsArray;  // entry factoryID - 1 is what this dispenser copies
    int factoryID = 0;                          // 1-based ingredient id
    bool needsProcess = false;                  // raw items: cooked on the grill first
    std::string processorTag;                   // copied onto raw items
    // True while the player holds any item.
    static bool itemIsInHand;

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void awake() override;
    void update() override;

    void managePlayerDrag();
    void createIngredient();
    void createRawIngredient();

private:
    Item item(bool raw) const;
};
}  // namespace sh
