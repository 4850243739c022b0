#pragma once
// One level button of the career map: its parameters, and its look before the
// first frame. A level with id N is open once CareerMapManager.userLevelAdvance
// reaches N - 1; a locked button shows its padlock only, at half opacity, and
// lets the pick ray pass; the next level to play (userLevelAdvance = N - 1)
// pulses. An open button shows its number and the stars of its best win.
#include <vector>

#include "front_end/career_results.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"

namespace sh {

class SettingsStore;
class TextMesh;

// A level's parameters, as the career map hands them to the game scene.
struct CareerLevel {
    int levelID = 0;
    int levelPrize = 0;
    int careerGoalBallance = 0;
    int careerAvailableTime = 0;
    bool canUseCandy = false;
    std::vector<int> availableProducts;
    // Shares of the time limit left at a win for two and three stars.
    float twoStarTimeShare = StarShares::kTwoDefault;
    float threeStarTimeShare = StarShares::kThreeDefault;
};

// Stores the keys the game scene reads for a career level; "careerProduct_" keys of
// positions beyond the list keep an earlier level's values (they are not read).
void storeCareerLevel(SettingsStore& s, const CareerLevel& level);

class CareerLevelSetup : public Component {
    SH_COMPONENT(CareerLevelSetup)
public:
    // Product numbers count from 1 up to the size of the customers' product table.
    static constexpr int kProductCount = 8;

    Ref<TextMesh> label;
    Ref<TextMesh> starsLabel;  // the best win's stars ("" on a locked level)
    int levelID = 0;
    int levelPrize = 150;
    int careerGoalBallance = 1500;
    int careerAvailableTime = 300;
    bool canUseCandy = true;
    std::vector<int> availableProducts;
    // The shares of careerAvailableTime that must be left at the win for two and for three stars.
    float twoStarTimeShare = StarShares::kTwoDefault;
    float threeStarTimeShare = StarShares::kThreeDefault;
    // The picture of a locked button (empty: the button keeps its own, only dimmed).
    MaterialRef lockedLook;

    void fields(FieldVisitor& f) override;
    void validate(Validation& v) override;
    void start() override;

    bool locked() const;
    // A short shake sideways: the answer to a tap on a locked level.
    Routine shake();
    CareerLevel level() const {
        return {levelID,     levelPrize,        careerGoalBallance, careerAvailableTime,
                canUseCandy, availableProducts, twoStarTimeShare,   threeStarTimeShare};
    }

private:
    bool shaking_ = false;
    Vec3 rest_{0};
};

}  // namespace sh
