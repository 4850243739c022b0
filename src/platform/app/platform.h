#pragma once
// What a platform provides: the one contract every window backend implements
// (src/platform/backend/sdl for the desktop, src/platform/backend/web for the
// browser; docs/ports.md shows how a phone port fits it). Nothing outside
// src/platform/backend includes a window, GL, sound or browser header; the
// runner reaches them only through these functions.
//
//   openPlatformStore   the stored settings' place on this device
//   openPlatform        the window or canvas with its GL ES 3.0 context (the renderer
//                       installed into the engine), the audio device (sound installed),
//                       the URL opener and the screen keeper (installed into AppServices)
//   Platform::pumpEvents  window events into the engine's input queue
//   Platform::paceFrame   the clock: the real length of the frame that just ended
//   Platform::runLoop     the main loop: a blocking loop on the desktop, the browser's
//                         animation frame on the web
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/settings/settings_store.h"

namespace sh {

class Engine;

struct WindowConfig {
    int width = 1280, height = 720;
    bool fullscreen = false;
    std::string title = "Stackhouse";
};

class Platform {
public:
    virtual ~Platform() = default;
    // Turns window events into input; false once the player closed the window.
    virtual bool pumpEvents() = 0;
    // Returns the real length of the frame that just ended in microseconds. The frames keep
    // to the engine's target frame rate (-1: the platform's 60, 0: no cap): the desktop waits
    // for the beat just before it shows a frame (here only when a frame showed nothing), the
    // browser's animation frame paces itself.
    virtual long long paceFrame() = 0;
    // Calls frame() once a frame until it returns false, then done(). May return before the
    // loop ends (the browser runs it from its animation frame): everything the two
    // functions use must outlive this call.
    virtual void runLoop(std::function<bool()> frame, std::function<void()> done) = 0;
};

// Opens the window, installs the GL renderer, the sound (null output when no device opens),
// the URL opener and the screen keeper. Throws std::runtime_error when no window can be made.
std::unique_ptr<Platform> openPlatform(Engine& engine, const WindowConfig& cfg);

// The device's store of settings: `path` when given (a file for the desktop's store),
// otherwise the platform's own place for it. warn receives the store's warnings.
std::unique_ptr<SettingsStore> openPlatformStore(const std::optional<std::string>& path, SettingsStore::WarnFn warn);

}  // namespace sh
