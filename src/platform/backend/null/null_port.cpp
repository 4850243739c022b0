/*
 * Runs the engine without a device: the platform sizes the virtual screen and installs backends
 * that do nothing, then calls frames back to back until one reports the end. The destructor
 * reaches into the engine again, so the engine must outlive the platform.
 */
#include "platform/backend/null/null_port.h"

#include <stdexcept>

#include "platform/audio/audio.h"
#include "platform/core/screen.h"
#include "platform/engine/engine.h"
#include "platform/render/render.h"
#include "platform/settings/memory_settings_store.h"

namespace sh {

NullPlatform::NullPlatform(Engine& engine, const WindowConfig& cfg) : engine_(engine) {
    // The drawable size: a window's own, here the virtual one asked for.
    engine_.screen().resize(cfg.width, cfg.height);
    engine_.render().setBackend(std::make_unique<NullRenderBackend>());
    engine_.audio().setBackend(std::make_unique<NullAudioBackend>());
    // No opener of its own (links are checked and logged, never opened) and no screen to keep on.
    engine_.app().setUrlOpener(nullptr);
    engine_.app().setScreenKeeper(nullptr);
}

NullPlatform::~NullPlatform() {
    engine_.render().setBackend(nullptr);
    engine_.audio().setBackend(nullptr);
}

bool NullPlatform::pumpEvents() { return true; }

// Returns the step without sleeping, so a run goes as fast as its frames compute while each frame
// still counts as the same length of time.
long long NullPlatform::paceFrame() { return engine_.config().fixedStepUs; }

void NullPlatform::runLoop(std::function<bool()> frame, std::function<void()> done) {
    // The first false from frame ends the loop, and done then runs once before runLoop returns.
    while (frame()) {}
    done();
}

bool NullRenderBackend::screenshot(const std::string& file, std::string& error) {
    error = "nothing is drawn without a window, so " + file + " has no picture";
    return false;
}

namespace null_port {

std::unique_ptr<PlatformStart> startPlatform() { return std::make_unique<NullPlatformStart>(); }

std::unique_ptr<Platform> openPlatform(Engine& engine, const WindowConfig& cfg, std::unique_ptr<PlatformStart> start) {
    // The cast also gives null for a null start, so a missing one is refused in the same way.
    if (!dynamic_cast<NullPlatformStart*>(start.get()))
        throw std::runtime_error("the null port was opened with another platform's start");
    return std::make_unique<NullPlatform>(engine, cfg);
}

std::unique_ptr<SettingsStore> openPlatformStore(const std::optional<std::string>& path, SettingsStore::WarnFn warn) {
    if (path && warn) warn("the null port keeps settings in memory only; " + *path + " is not used");
    return std::make_unique<MemorySettingsStore>();
}

}  // namespace null_port

}  // namespace sh
