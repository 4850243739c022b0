#pragma once
// The words both shop front ends answer a tap with: an item bought shows
// "Owned"; a tap without enough coins says how many more are needed.
#include <string>

namespace sh {

inline constexpr const char* kOwnedText = "Owned";
inline constexpr float kShopMessageSeconds = 2.5f;  // how long a "more coins" line stays

inline std::string moreCoinsNeeded(int price, int balance) {
    const int missing = price - balance;
    return "You need " + std::to_string(missing) + (missing == 1 ? " more coin" : " more coins");
}

}  // namespace sh
