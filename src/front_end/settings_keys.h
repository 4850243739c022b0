#pragma once
// Every stored-settings key the game reads or writes, in one place.
// Two families end in a number: careerProduct_<position>, shopItem-<item number>.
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

inline constexpr const char* kModeCareer = "CAREER";
inline constexpr const char* kModeFreeplay = "FREEPLAY";

inline std::string careerProduct(int position) { return "careerProduct_" + std::to_string(position); }
inline std::string shopItem(int itemNumber) { return "shopItem-" + std::to_string(itemNumber); }

}  // namespace sh::keys
