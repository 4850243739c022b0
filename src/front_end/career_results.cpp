#include "front_end/career_results.h"

#include <algorithm>
#include <cstdint>

#include "front_end/settings_keys.h"
#include "platform/settings/settings_store.h"

namespace sh {

int careerStars(int money, int goal) {
    // In whole numbers, so a money exactly at 1.25 or 1.5 times the goal earns its star.
    const int64_t m = money, g = goal;
    if (m < g) return 0;
    if (2 * m >= 3 * g) return 3;
    if (4 * m >= 5 * g) return 2;
    return 1;
}

std::string starText(int stars) {
    std::string out;
    for (int i = 0; i < 3; ++i) out += i < stars ? "\u2605" : "\u2606";
    return out;
}

CareerResult storedCareerResult(const SettingsStore& s, int levelId) {
    CareerResult r;
    const std::string bestKey = keys::careerBest(levelId), starsKey = keys::careerStars(levelId);
    r.best = s.getInt(bestKey, keys::kCareerBestDefault);
    r.stars = std::clamp(s.getInt(starsKey, keys::kCareerStarsDefault), 0, 3);
    return r;
}

CareerResult storeCareerWin(SettingsStore& s, int levelId, int money, int goal) {
    CareerResult r = storedCareerResult(s, levelId);
    const bool wonBefore = s.typeOf(keys::careerBest(levelId)) == SettingsStore::Type::Int;
    r.newBest = !wonBefore || money > r.best;
    if (r.newBest) {
        r.best = money;
        s.setInt(keys::careerBest(levelId), money);
    }
    const int earned = std::max(1, careerStars(money, goal));  // a win earns at least one star
    if (earned > r.stars) {
        r.stars = earned;
        s.setInt(keys::careerStars(levelId), earned);
    }
    return r;
}

}  // namespace sh
