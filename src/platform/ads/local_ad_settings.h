#pragma once
// What the local ad service does and what it has to show.
//
// Behaviour, build setting "localAds" (replaced for one run by --ads FILE); every
// key is optional:
//   "fillRate"      0..1, the share of load requests that fill (default 1)
//   "loadDelay"     seconds from a load request to its result (default 0.5)
//                   both take one number for every format, or an object by format:
//                   {"banner", "interstitial", "rewarded", "video"}
//   "videoOutcome"  how a video that plays to its end counts: "finish" (rewarded,
//                   the default), "skip" (not rewarded) or "fail" (the show fails at once)
//   "videoLength"   seconds a video plays (default 3)
//   "closeAfter"    seconds a full-screen card counts down before it can be closed (default 2)
//   "fullScreenMinSeconds"  the frequency cap: at most one full-screen ad (an interstitial
//                   or a placement that is not rewarded) starts per this many seconds of
//                   wall time (default 0: no cap). Rewarded videos are never capped.
//
// Inventory, build setting "houseAds": the cards ({"art", "text"}), the art of the video
// card, the banner strip and the controls, the placements the video service offers (those
// named in "rewardedPlacements" are rewarded videos the player asks for) and the reward a
// rewarded video carries. Without it the service has nothing to show: every load answers
// "No fill".
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ads/ad_clients.h"

namespace sh {

struct LocalAdFormat {
    float fillRate = 1;
    float loadDelay = 0.5f;
};

enum class VideoOutcome { Finish, Skip, Fail };

struct LocalAdSettings {
    LocalAdFormat banner, interstitial, rewarded, video;
    VideoOutcome videoOutcome = VideoOutcome::Finish;
    float videoLength = 3;
    float closeAfter = 2;
    float fullScreenMinSeconds = 0;

    // Throws DataError naming the key and what is wrong with it.
    static LocalAdSettings fromJson(const nlohmann::json& j);
};

struct HouseAdCard {
    std::string art;
    std::string text;
};

struct HouseAds {
    std::vector<HouseAdCard> cards;
    std::string videoArt, bannerArt, closeArt, buttonArt, barArt, barFillArt;
    std::vector<std::string> placements;
    std::vector<std::string> rewardedPlacements;  // a part of `placements`, never capped
    AdReward reward;

    // Throws DataError naming the key and what is wrong with it.
    // null gives the empty inventory.
    static HouseAds fromJson(const nlohmann::json& j);
    bool empty() const { return cards.empty(); }
    bool rewardedPlacement(const std::string& name) const;
    std::vector<std::string> artNames() const;
};

}  // namespace sh
