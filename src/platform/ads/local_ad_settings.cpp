/*
 * Turns the two ad sections of the build data into checked structs, stopping at the first bad
 * entry with a DataError. Both fromJson() functions take the same path: null gives the defaults, a
 * non-object throws, onlyKnownKeys() refuses unknown keys, and then the values are checked one by
 * one as they are copied. The helpers report through bad(), which does not return, so the code
 * after a check can rely on what it tested. The lookups on HouseAds read only what fromJson()
 * stored.
 */
#include "platform/ads/local_ad_settings.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/core/assets.h"
#include "platform/core/json_file.h"

namespace sh {

using nlohmann::json;

namespace {

const char* kSettingsWhere = "local ad settings (\"localAds\" of data/build.json, or the --ads file)";
const char* kInventoryWhere = "house ads (\"houseAds\" of data/build.json)";

[[noreturn]] void bad(const char* where, const std::string& key, const std::string& what) {
    throw DataError(std::string(where) + ": \"" + textExcerpt(key) + "\" " + what);
}

// `j` must be an object, since key() is only valid on an object's iterators; the callers test the
// type first. The set is sorted, so the message lists the known names alphabetically.
void onlyKnownKeys(const json& j, const char* where, const std::set<std::string>& known) {
    for (auto it = j.begin(); it != j.end(); ++it)
        if (!known.count(it.key())) {
            std::string list;
            for (const std::string& k : known) list += (list.empty() ? "" : ", ") + k;
            bad(where, it.key(), "is not a setting (known: " + list + ")");
        }
}

// Both bounds are inclusive, and they are compared in double before the value is narrowed to
// float. The finite test is needed because a NaN is neither below `lo` nor above `hi` and would
// pass the range test alone.
float number(const json& v, const std::string& key, float lo, float hi, const std::string& range) {
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi)
        bad(kSettingsWhere, key, "must be " + range + ", not " + jsonExcerpt(v));
    return v.get<float>();
}

// One number for every format, or {"banner", "interstitial", "rewarded", "video"}.
void perFormat(const json& j, const std::string& key, LocalAdSettings& s, float LocalAdFormat::*member, float lo,
               float hi, const std::string& range) {
    // An absent key keeps the defaults. The test has to come first: [] on a const json must not be
    // used with a key that is not there.
    if (!j.contains(key)) return;
    const json& v = j[key];
    // The two arrays are paired by index, so a new format needs an entry at the same place in
    // both, and in the key list and loop count below.
    LocalAdFormat* formats[] = {&s.banner, &s.interstitial, &s.rewarded, &s.video};
    const char* names[] = {"banner", "interstitial", "rewarded", "video"};
    // A single number is checked once and then written to all four formats.
    if (v.is_number()) {
        const float f = number(v, key, lo, hi, range);
        for (LocalAdFormat* fmt : formats) fmt->*member = f;
        return;
    }
    if (!v.is_object())
        bad(kSettingsWhere, key,
            "must be " + range +
                " or an object of them by format (banner, interstitial, "
                "rewarded, video), not " +
                jsonExcerpt(v));
    onlyKnownKeys(v, kSettingsWhere, {"banner", "interstitial", "rewarded", "video"});
    // Formats left out keep their default: {"banner": 0.5} for "fillRate" sets the banner to 0.5
    // and leaves the other three at 1. An error here names the full path, such as
    // "fillRate.banner".
    for (int i = 0; i < 4; ++i)
        if (v.contains(names[i])) formats[i]->*member = number(v[names[i]], key + "." + names[i], lo, hi, range);
}

// Gives the picture name under a required key; a missing key, a non-string and a name that
// isPlainAssetName() turns down all throw the same message. The order of the tests matters, as
// each one makes the next safe to evaluate.
std::string art(const json& j, const std::string& key) {
    if (!j.contains(key) || !j[key].is_string() || !isPlainAssetName(j[key].get<std::string>()))
        bad(kInventoryWhere, key, "must name a picture of data/art");
    return j[key].get<std::string>();
}

}  // namespace

LocalAdSettings LocalAdSettings::fromJson(const json& j) {
    LocalAdSettings s;
    if (j.is_null()) return s;
    if (!j.is_object()) throw DataError(std::string(kSettingsWhere) + ": must be a JSON object, not " + jsonExcerpt(j));
    onlyKnownKeys(j, kSettingsWhere,
                  {"fillRate", "loadDelay", "videoOutcome", "videoLength", "closeAfter", "fullScreenMinSeconds"});
    perFormat(j, "fillRate", s, &LocalAdFormat::fillRate, 0, 1, "a number from 0 to 1");
    perFormat(j, "loadDelay", s, &LocalAdFormat::loadDelay, 0, 3600, "a number of seconds from 0 to 3600");
    if (j.contains("videoOutcome")) {
        const json& v = j["videoOutcome"];
        const std::string o = v.is_string() ? v.get<std::string>() : "";
        // The match is exact, so "Finish" with a capital is refused like any other unknown word.
        if (o == "finish")
            s.videoOutcome = VideoOutcome::Finish;
        else if (o == "skip")
            s.videoOutcome = VideoOutcome::Skip;
        else if (o == "fail")
            s.videoOutcome = VideoOutcome::Fail;
        else
            bad(kSettingsWhere, "videoOutcome", "must be \"finish\", \"skip\" or \"fail\", not " + jsonExcerpt(v));
    }
    // As a float the lower bound is a hair under 0.02, so a 0.02 in the file, read as a double,
    // still passes.
    if (j.contains("videoLength"))
        s.videoLength = number(j["videoLength"], "videoLength", 0.02f, 3600, "a number of seconds from 0.02 to 3600");
    if (j.contains("closeAfter"))
        s.closeAfter = number(j["closeAfter"], "closeAfter", 0, 3600, "a number of seconds from 0 to 3600");
    if (j.contains("fullScreenMinSeconds"))
        s.fullScreenMinSeconds =
            number(j["fullScreenMinSeconds"], "fullScreenMinSeconds", 0, 86400, "a number of seconds from 0 to 86400");
    return s;
}

// Stricter than the settings above: once the section is present, "rewardedPlacements" is the only
// key that may be left out.
HouseAds HouseAds::fromJson(const json& j) {
    if (j.is_null()) return {};
    if (!j.is_object())
        throw DataError(std::string(kInventoryWhere) + ": must be a JSON object, not " + jsonExcerpt(j));
    onlyKnownKeys(j, kInventoryWhere,
                  {"cards", "video", "banner", "close", "button", "bar", "barFill", "placements", "rewardedPlacements",
                   "reward"});
    HouseAds h;
    // empty() looks at the cards alone, so demanding one here means an inventory read from an
    // object never counts as empty; only null gives one that does.
    if (!j.contains("cards") || !j["cards"].is_array() || j["cards"].empty())
        bad(kInventoryWhere, "cards", "must list at least one card {\"art\", \"text\"}");
    for (size_t i = 0; i < j["cards"].size(); ++i) {
        const json& c = j["cards"][i];
        // The index counts from 0, so a fault in the second card is reported as "cards[1]".
        const std::string key = "cards[" + std::to_string(i) + "]";
        if (!c.is_object() || !c.contains("text") || !c["text"].is_string())
            bad(kInventoryWhere, key, "must be {\"art\": PICTURE, \"text\": CAPTION}");
        h.cards.push_back({art(c, "art"), c["text"].get<std::string>()});
    }
    h.videoArt = art(j, "video");
    h.bannerArt = art(j, "banner");
    h.closeArt = art(j, "close");
    h.buttonArt = art(j, "button");
    h.barArt = art(j, "bar");
    h.barFillArt = art(j, "barFill");
    // The list itself is required but may have no entries; each entry must be a non-empty string.
    // Order and repeats are kept.
    if (!j.contains("placements") || !j["placements"].is_array())
        bad(kInventoryWhere, "placements", "must list the video service's placement names");
    for (const json& p : j["placements"]) {
        if (!p.is_string() || p.get<std::string>().empty())
            bad(kInventoryWhere, "placements", "holds " + jsonExcerpt(p) + ", not a placement name");
        h.placements.push_back(p.get<std::string>());
    }
    if (j.contains("rewardedPlacements")) {
        const json& r = j["rewardedPlacements"];
        if (!r.is_array()) bad(kInventoryWhere, "rewardedPlacements", "must list placement names of \"placements\"");
        // Each name is looked up in h.placements, so that list must be filled before this loop.
        // With placements ["a", "b"], a rewarded "b" is stored and a rewarded "c" throws.
        for (const json& p : r) {
            const bool listed = p.is_string() && std::find(h.placements.begin(), h.placements.end(),
                                                           p.get<std::string>()) != h.placements.end();
            if (!listed)
                bad(kInventoryWhere, "rewardedPlacements", "holds " + p.dump() + ", not a name of \"placements\"");
            h.rewardedPlacements.push_back(p.get<std::string>());
        }
    }
    // The reward is required even when no placement is rewarded. Each test guards the one after
    // it, from the key to its type to its members, so none of them reads a member that is absent.
    if (!j.contains("reward") || !j["reward"].is_object() || !j["reward"].contains("amount") ||
        !j["reward"]["amount"].is_number() || !std::isfinite(j["reward"]["amount"].get<double>()) ||
        !j["reward"].contains("type") || !j["reward"]["type"].is_string())
        bad(kInventoryWhere, "reward", "must be {\"amount\": NUMBER, \"type\": NAME}");
    h.reward.amount = j["reward"]["amount"].get<double>();
    h.reward.type = j["reward"]["type"].get<std::string>();
    return h;
}

// An exact, case-sensitive search; a name in neither list simply gives false.
bool HouseAds::rewardedPlacement(const std::string& name) const {
    return std::find(rewardedPlacements.begin(), rewardedPlacements.end(), name) != rewardedPlacements.end();
}

// Lists the six fixed pictures and then one per card, with repeats kept: two cards that share a
// picture give eight names. An empty inventory gives no names, because its picture names were
// never filled in.
std::vector<std::string> HouseAds::artNames() const {
    if (empty()) return {};
    std::vector<std::string> names = {videoArt, bannerArt, closeArt, buttonArt, barArt, barFillArt};
    for (const HouseAdCard& c : cards) names.push_back(c.art);
    return names;
}

}  // namespace sh
