// The scene loader: the bytes are a scene file, loaded into a fresh headless
// engine with the game's components and data, and run for three frames. A
// broken scene must be refused with a DataError (or a script error); nothing may
// crash, leak or escape.
#include "fuzz_support.h"
#include "platform/core/scene_manager.h"
#include "platform/input/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = sh::fuzz::writeScratch("scene.json", data, size);
    auto engine = sh::fuzz::quietEngine();
    try {
        engine->scenes().loadFile(file, "Fuzz");
        for (int i = 0; i < 3 && !engine->quitRequested(); ++i) engine->runFrame();
    } catch (const sh::DataError&) {}
    return 0;
}
