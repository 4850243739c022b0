#pragma once
// The words both shop front ends answer a tap with: an item bought shows
// "Owned"; a tap without enough coins says how many more are needed. The words
// are the string tables' (in English, the ones quoted here).
#include <string>

#include "platform/core/text_table.h"

namespace sh {

inline constexpr const char* kOwnedText = "Owned";  // the English entry of kOwnedTextId
inline constexpr const char* kOwnedTextId = "shop.owned";
inline constexpr float kShopMessageSeconds = 2.5f;  // how long a "more coins" line stays

inline std::string moreCoinsNeeded(const TextTable& texts, int price, int balance) {
    const int missing = price - balance;
    if (missing == 1) return texts.text("shop.needOne");
    return texts.format("shop.needMore", {std::to_string(missing)});
}

}  // namespace sh
