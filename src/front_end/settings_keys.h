#pragma once
// Every stored-settings key the game reads or writes, in one place. Every read
// goes by the store's one typed rule (SettingsStore): a key stored under another
// type than it is read as reads as absent (its absent value below, or the type's
// default), with one warning.
// Five families end in a number: careerProduct_<position>, shopItem-<item number>,
// careerBest_<level id>, careerStars_<level id>, careerBestTime_<level id>.
#include <string>

namespace sh::keys {

inline constexpr const char* kCoin = "coin";
inline constexpr const char* kPlayerMoney = "PlayerMoney";
inline constexpr const char* kCoins = "Coins";
inline constexpr const char* kUserLevelAdvance = "userLevelAdvance";
inline constexpr const char* kGameMode = "gameMode";
inline constexpr const char* kCareerLevelId = "careerLevelID";
inline constexpr const char* kCareerPrize = "careerPrize";
inline constexpr const char* kCareerGoalBallance = "careerGoalBallance";
inline constexpr const char* kCareerAvailableTime = "careerAvailableTime";
inline constexpr const char* kAvailableProducts = "availableProducts";
inline constexpr const char* kCanUseCandy = "canUseCandy";
inline constexpr const char* kBuyItemSeat = "buyitem_seat";
inline constexpr const char* kBuyItemJuke = "buyitem_juke";
inline constexpr const char* kBuyItemFlowers = "buyitem_flowers";
inline constexpr const char* kSound = "SOUND";
inline constexpr const char* kMusicVolume = "musicvolume";
inline constexpr const char* kPolicyAgreed = "PolicyAgreed";
inline constexpr const char* kRemoveAds = "_RemoveAds";

// Added later; a store written before them reads their defaults and plays on.
// 1 once the first-order guide has ended (served or skipped); absent: 0, the guide shows.
inline constexpr const char* kGuideDone = "guideDone";
inline constexpr int kGuideDoneDefault = 0;
// Volume 0..1 of every sound effect, beside "musicvolume"; absent: full volume.
inline constexpr const char* kSfxVolume = "sfxvolume";
inline constexpr float kSfxVolumeDefault = 1.0f;
// 1: a tap picks an item up and a second tap puts it down ("Tap to move"); absent: 0, drag only.
inline constexpr const char* kTapToMove = "tapToMove";
// The volumes a mute on the settings or pause panel set aside, given back by the unmute.
inline constexpr const char* kMusicVolumeBeforeMute = "musicvolumeBeforeMute";
inline constexpr const char* kSfxVolumeBeforeMute = "sfxvolumeBeforeMute";
// The shares (0..1) of the chosen career level's time limit that must be left at a win for two
// and for three stars, written with the level's other parameters; absent: 0.35 and 0.55.
inline constexpr const char* kCareerTwoStarTimeShare = "careerTwoStarTimeShare";
inline constexpr const char* kCareerThreeStarTimeShare = "careerThreeStarTimeShare";

inline constexpr const char* kModeCareer = "CAREER";
inline constexpr const char* kModeFreeplay = "FREEPLAY";

inline std::string careerProduct(int position) { return "careerProduct_" + std::to_string(position); }
inline std::string shopItem(int itemNumber) { return "shopItem-" + std::to_string(itemNumber); }
// The best money of a won career level (absent: 0, never won), its best stars 1..3 (absent: 0)
// and the most whole seconds left on the clock at a win (absent: 0, no win timed yet).
inline std::string careerBest(int levelId) { return "careerBest_" + std::to_string(levelId); }
inline std::string careerStars(int levelId) { return "careerStars_" + std::to_string(levelId); }
inline std::string careerBestTime(int levelId) { return "careerBestTime_" + std::to_string(levelId); }
inline constexpr int kCareerBestDefault = 0;
inline constexpr int kCareerStarsDefault = 0;
inline constexpr int kCareerBestTimeDefault = 0;

}  // namespace sh::keys
