#pragma once
// A test engine over the built data in which some scenes of the build are
// replaced by fixtures, so that leaving or restarting the game scene loads
// something small and known (the pause panel itself is the real part).
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "ads/ads_support.h"

namespace sh::test {

// sceneName -> fixture name (tests/fixtures/scenes/NAME.json).
inline std::unique_ptr<Engine> makeOverlayEngine(const std::map<std::string, std::string>& scenes,
                                                 const nlohmann::json& localAds) {
    namespace fs = std::filesystem;
    static int made = 0;
    const fs::path real = STACKHOUSE_DATA_DIR;
    const fs::path dir = tempPath("overlay-data-" + std::to_string(++made));
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    for (const auto& entry : fs::directory_iterator(real))
        if (entry.path().filename() != "scenes") fs::create_symlink(entry.path(), dir / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(real / "scenes")) {
        const std::string stem = entry.path().stem().string();
        if (entry.is_directory() || !scenes.count(stem))
            fs::create_symlink(entry.path(), dir / "scenes" / entry.path().filename());
    }
    for (const auto& [scene, fixture] : scenes)
        fs::copy_file(fixturePath("scenes/" + fixture + ".json"), dir / "scenes" / (scene + ".json"));

    EngineOptions o;
    o.dataDir = dir.string();
    auto e = makeEngine(o);
    useLocalAds(*e, localAds);
    return e;
}

}  // namespace sh::test
