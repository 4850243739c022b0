/*
 * Turns the time left at a win into stars and merges each win into the level's stored records.
 * storeCareerWin takes a star count already worked out, reads the old records through
 * storedCareerResult, writes just the values that improve and returns the merged result.
 */
#include "front_end/career_results.h"

#include <algorithm>

#include "front_end/settings_keys.h"
#include "platform/core/types.h"
#include "platform/settings/settings_store.h"

namespace sh {

std::string starSharesProblem(float two, float three) {
    // Written so that NaN fails too.
    if (!(two >= 0 && two <= 1)) return "the two-star share " + formatFloat(two) + " is not a share from 0 to 1";
    if (!(three >= 0 && three <= 1))
        return "the three-star share " + formatFloat(three) + " is not a share from 0 to 1";
    if (three < two)
        return "the three-star share " + formatFloat(three) + " is below the two-star share " + formatFloat(two);
    return "";
}

int careerStars(int secondsLeft, int timeLimit, const StarShares& shares) {
    if (timeLimit <= 0) return 1;
    // A float division rounds a share such as 99 of 180 to the very float that 0.55 reads as,
    // so a win exactly at a threshold earns its star.
    const float left = static_cast<float>(std::max(secondsLeft, 0)) / static_cast<float>(timeLimit);
    // The higher share is tested first. With the default shares and a limit of 180, 99 seconds
    // left give 0.55 and three stars, 63 give 0.35 and two, 62 give one.
    if (left >= shares.three) return 3;
    if (left >= shares.two) return 2;
    return 1;
}

std::string starText(int stars) {
    std::string out;
    for (int i = 0; i < 3; ++i) out += i < stars ? "\u2605" : "\u2606";
    return out;
}

CareerResult storedCareerResult(const SettingsStore& s, int levelId) {
    CareerResult r;
    const std::string bestKey = keys::careerBest(levelId), starsKey = keys::careerStars(levelId),
                      timeKey = keys::careerBestTime(levelId);
    r.best = s.getInt(bestKey, keys::kCareerBestDefault);
    r.stars = std::clamp(s.getInt(starsKey, keys::kCareerStarsDefault), 0, 3);
    // The key's type tells whether a time was recorded, because 0 seconds left is a valid time
    // too.
    r.hasBestTime = s.typeOf(timeKey) == SettingsStore::Type::Int;
    r.bestTime = s.getInt(timeKey, keys::kCareerBestTimeDefault);
    return r;
}

CareerResult storeCareerWin(SettingsStore& s, const CareerWin& win) {
    CareerResult r = storedCareerResult(s, win.levelId);
    // The type test lets a first win store its money even when that is no more than the default.
    if (s.typeOf(keys::careerBest(win.levelId)) != SettingsStore::Type::Int || win.money > r.best) {
        r.best = win.money;
        s.setInt(keys::careerBest(win.levelId), win.money);
    }
    // newBest follows the time, not the money; an equal time does not count as a new best.
    r.newBest = !r.hasBestTime || win.secondsLeft > r.bestTime;
    if (r.newBest) {
        r.bestTime = win.secondsLeft;
        r.hasBestTime = true;
        s.setInt(keys::careerBestTime(win.levelId), win.secondsLeft);
    }
    const int earned = std::clamp(win.stars, 1, 3);  // a win earns at least one star
    if (earned > r.stars) {
        r.stars = earned;
        s.setInt(keys::careerStars(win.levelId), earned);
    }
    return r;
}

}  // namespace sh
