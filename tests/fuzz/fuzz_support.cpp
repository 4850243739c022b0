/*
 * Gives a fuzz run a folder for its input files and fresh engines to feed them to. The write and
 * remove helpers reach the folder through one accessor, whose first call creates it and registers
 * its removal at exit. Building an engine resets static fields shared across the process, so an
 * engine built earlier should be finished with by then.
 */
#include "fuzz_support.h"

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/core/registry.h"
#include "platform/settings/sqlite_settings_store.h"

namespace sh::fuzz {

const std::string& scratchDir() {
    // Never destroyed: the exit handler that removes the folder may run after static destructors.
    static const std::string* dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("stackhouse-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        // Fuzzing starts many processes; none leaves its folder behind.
        std::atexit([] {
            // The error-code overload reports file errors without throwing; an exception leaving
            // an exit handler would call std::terminate.
            std::error_code ec;
            std::filesystem::remove_all(scratchDir(), ec);
        });
        return new std::string(d.string());
    }();
    return *dir;
}

std::string writeScratch(const std::string& name, const uint8_t* data, size_t size) {
    const std::string file = scratchDir() + "/" + name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // The stream closes on return, before the caller can open the path.
    return file;
}

void removeScratch(const std::string& prefix) {
    std::error_code ec;
    for (const auto& f : std::filesystem::directory_iterator(scratchDir(), ec))
        if (f.path().filename().string().rfind(prefix, 0) == 0) std::filesystem::remove_all(f.path(), ec);
}

std::unique_ptr<Engine> quietEngine(const std::string& dataDir) {
    ComponentRegistry::instance().resetShared();
    EngineConfig cfg;
    cfg.dataDir = dataDir;
    cfg.headless = true;
    cfg.seed = 18;
    auto e = std::make_unique<Engine>(cfg);
    e->log().setEchoToStderr(false);
    e->setSettings(std::make_unique<SqliteSettingsStore>("", [](const std::string&) {}));
    // Hooks run last, with the settings store already in place.
    ComponentRegistry::instance().runStartupHooks(*e);
    return e;
}

}  // namespace sh::fuzz
