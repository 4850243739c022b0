// The build settings (data/build.json): the bytes are the file, in a data folder
// that otherwise holds the game's own data; the engine is made over it and the
// first scene of its build order (if any) runs for three frames. Bad settings must
// be refused with a DataError.
#include <filesystem>

#include "fuzz_support.h"
#include "platform/core/scene_manager.h"

namespace {

// scratch/data: links to everything of the built data but build.json.
std::string dataFolder() {
    static const std::string dir = [] {
        namespace fs = std::filesystem;
        const fs::path d = fs::path(sh::fuzz::scratchDir()) / "data";
        fs::create_directories(d);
        for (const auto& f : fs::directory_iterator(STACKHOUSE_DATA_DIR))
            if (f.path().filename() != "build.json")
                fs::create_symlink(fs::absolute(f.path()), d / f.path().filename());
        return d.string();
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string dir = dataFolder();
    sh::fuzz::writeScratch("data/build.json", data, size);
    try {
        auto engine = sh::fuzz::quietEngine(dir);
        const auto& order = engine->scenes().buildOrder();
        if (order.empty()) return 0;
        engine->scenes().loadNow(order.front());
        for (int i = 0; i < 3 && !engine->quitRequested(); ++i) engine->runFrame();
    } catch (const sh::DataError&) {}
    return 0;
}
