#pragma once
// Results of career levels: the stars a won level earns and the best money of
// each level, kept in stored settings ("careerBest_<id>", "careerStars_<id>")
// by the game scene when a level is won, and shown by the end panel and the
// career map.
#include <string>

namespace sh {

class SettingsStore;

// 0 below the goal; 1 at the goal, 2 at 1.25 x the goal, 3 at 1.5 x the goal.
int careerStars(int money, int goal);
// Three marks, the earned ones filled ("★★☆").
std::string starText(int stars);

struct CareerResult {
    int stars = 0;         // best stars so far, 0 when never won
    int best = 0;          // best money so far, 0 when never won
    bool newBest = false;  // this win beat every earlier one (or is the first)
};

// What the store holds for a level.
CareerResult storedCareerResult(const SettingsStore& s, int levelId);
// Records a win with `money` against `goal`: the best money and stars only grow.
CareerResult storeCareerWin(SettingsStore& s, int levelId, int money, int goal);

}  // namespace sh
