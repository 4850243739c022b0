// The ads settings file (--ads FILE): read as the runner reads it, put in place of
// the build's "localAds", and the ad test scene run for a few seconds, so the
// service loads, shows and closes what the settings allow. Bad settings must be
// refused with a DataError naming the key.
#include "fuzz_support.h"
#include "platform/core/json_file.h"
#include "platform/core/scene_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = sh::fuzz::writeScratch("ads.json", data, size);
    auto engine = sh::fuzz::quietEngine();
    try {
        engine->overrideBuildSetting("localAds", sh::readJsonFile(file));
        engine->scenes().loadNow("KorvelSDK");
        for (int i = 0; i < 150 && !engine->quitRequested(); ++i) engine->runFrame();
    } catch (const sh::DataError&) {}
    return 0;
}
