#pragma once
// An ingredient dispenser: a finger that lands on it or slides over it takes
// one item out, which then follows the finger (ProductMover). Ready items go
// straight to the plate; raw ones (needsProcess) must be cooked on the grill.
// The dispensers also own the scene's one "something is held" flag and clear
// it in every frame in which the screen is not touched.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/physics/physics.h"

namespace sh {

class IngredientsController : public Component {
    SH_COMPONENT(IngredientsController)
public:
    std::vector<TemplateRef> ingredientsArray;  // entry factoryID - 1 is what this dispenser copies
    int factoryID = 0;                          // 1-based ingredient id
    bool needsProcess = false;                  // raw items: cooked on the grill first
    std::string processorTag;                   // copied onto raw items
    float delayTime = 1.0f;                     // cooldown; always 1.0 s
    bool canCreate = true;
    // True while the player holds any item.
    static bool itemIsInHand;
    ClipRef itemPick;
    PickHit hitInfo;  // the last pick
    Ray ray;

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void awake() override;
    void update() override;

    void managePlayerDrag();
    void createIngredient();
    void createRawIngredient();
    Routine reactivate();
    void playSfx(ClipRef _sfx);

private:
    GameObject* spawnItem(std::string_view name, std::string_view tag);
};
}  // namespace sh
