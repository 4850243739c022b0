#pragma once
// Results of career levels: the stars a won level earns and the records of
// each level, kept in stored settings ("careerStars_<id>", "careerBest_<id>",
// "careerBestTime_<id>") by the game scene when a level is won, and shown by
// the end panel and the career map.
//
// A level is won the moment the money reaches the goal, so the money at a win
// is the goal plus at most one order and cannot rank wins: the stars come from
// the share of the level's time limit still on the clock at the win. Stars and
// records only grow, so stars a store earned under an earlier rule stay until
// a better win beats them.
#include <string>

namespace sh {

class SettingsStore;

// The shares of the time limit left at a win that earn the second and the third star.
struct StarShares {
    static constexpr float kTwoDefault = 0.35f;
    static constexpr float kThreeDefault = 0.55f;
    float two = kTwoDefault;
    float three = kThreeDefault;
};

// What is wrong with a pair of shares ("" when nothing): each is a share from 0 to 1 and
// the third star asks at least as much as the second.
std::string starSharesProblem(float two, float three);

// The stars of a win with `secondsLeft` of `timeLimit` seconds on the clock: 1, 2 from the
// two-star share on, 3 from the three-star share on. A win always earns at least one.
int careerStars(int secondsLeft, int timeLimit, const StarShares& shares);
// Three marks, the earned ones filled ("★★☆").
std::string starText(int stars);

struct CareerResult {
    int stars = 0;             // best stars so far, 0 when never won
    int best = 0;              // best money so far, 0 when never won
    int bestTime = 0;          // most seconds left at a win so far
    bool hasBestTime = false;  // a win has recorded its time (stores from before the time rule have none)
    bool newBest = false;      // this win left more time than every earlier one (or is the first timed)
};

// What the store holds for a level.
CareerResult storedCareerResult(const SettingsStore& s, int levelId);

struct CareerWin {
    int levelId = 0;
    int money = 0;
    int secondsLeft = 0;
    int stars = 1;
};
// Records a win: the best money, the most seconds left and the stars only grow.
CareerResult storeCareerWin(SettingsStore& s, const CareerWin& win);

}  // namespace sh
