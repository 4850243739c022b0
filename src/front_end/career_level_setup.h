#pragma once
// One level button of the career map: its parameters, and its look before the
// first frame. A level with id N is open once CareerMapManager.userLevelAdvance
// reaches N - 1; a locked button shows "Locked" at half opacity and lets the
// pick ray pass; the next level to play (userLevelAdvance = N - 1) pulses.
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class TextMesh;

class CareerLevelSetup : public Component {
    SH_COMPONENT(CareerLevelSetup)
public:
    // Product numbers count from 1 up to the size of the customers' product table.
    static constexpr int kProductCount = 8;

    Ref<TextMesh> label;
    int levelID = 0;
    int levelPrize = 150;
    int careerGoalBallance = 1500;
    int careerAvailableTime = 300;
    bool canUseCandy = true;
    std::vector<int> availableProducts;
    // The picture of a locked button (empty: the button keeps its own, only dimmed).
    MaterialRef lockedLook;

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void start() override;

    bool locked() const;
};

}  // namespace sh
