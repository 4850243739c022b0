#pragma once
// Test engines whose local ad service runs with chosen settings, and small
// helpers for the advertising and pause tests.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "ads/korvel_sdk.h"
#include "platform/ads/ad_services.h"
#include "platform/ads/local_ad_service.h"
#include "support/engine_fixture.h"

namespace sh::test {

// Quick ads: everything fills and loads at once, cards can be closed at once, videos last 0.2 s.
inline nlohmann::json quickAds(const nlohmann::json& overrides = nlohmann::json::object()) {
    nlohmann::json j = {{"fillRate", 1}, {"loadDelay", 0}, {"closeAfter", 0}, {"videoLength", 0.2}};
    for (auto it = overrides.begin(); it != overrides.end(); ++it) j[it.key()] = it.value();
    return j;
}

// Installs a fresh local ad service with these settings (before any scene loads).
inline void useLocalAds(Engine& e, const nlohmann::json& localAds) {
    e.overrideBuildSetting("localAds", localAds);
    LocalAdService::install(e);
}

inline std::unique_ptr<Engine> makeAdsEngine(const nlohmann::json& localAds, const EngineOptions& o = {}) {
    auto e = makeEngine(o);
    useLocalAds(*e, localAds);
    return e;
}

inline LocalAdService& localAds(Engine& e) {
    LocalAdService* s = LocalAdService::of(e);
    if (!s) throw std::runtime_error("the local ad service is not installed");
    return *s;
}

inline KorvelSDK& manager() {
    KorvelSDK* k = KorvelSDK::get();
    if (!k) throw std::runtime_error("no advertising manager");
    return *k;
}

// Runs frames until pred() holds (checked after each frame); false when maxFrames pass first.
inline bool runUntil(Engine& e, int maxFrames, const std::function<bool()>& pred) {
    for (int i = 0; i < maxFrames; ++i) {
        e.runFrame();
        if (pred()) return true;
    }
    return false;
}

// Taps the first object (active or not) with this name.
inline void tapNamed(Engine& e, const std::string& name) {
    GameObject* o = byName(e, name);
    if (!o) throw std::runtime_error("no object named " + name);
    tapObject(e, o);
}

// How many times `text` occurs in the captured log.
inline int logCount(Engine& e, const std::string& text) { return timesInLog(e, text); }

inline int storedInt(Engine& e, const char* key) { return e.settings().getInt(key); }

}  // namespace sh::test
