#pragma once
// What a platform provides: the one contract every window backend implements
// (src/platform/backend/sdl for the desktop, src/platform/backend/web for the
// browser; docs/ports.md shows how a phone port fits it). Nothing outside
// src/platform/backend includes a window, GL, sound or browser header; the
// runner reaches them only through these functions.
//
//   openPlatformStore   the stored settings' place on this device
//   startPlatform       what can start before the engine has loaded (PlatformStart)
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

// What a platform starts before the engine has loaded anything (the desktop: its sound device
// check and its video system). run() is the slow part: the runner runs it on the main thread
// while another thread loads the first scene when alongside() allows that (the web has one
// thread), and calls openPlatform once both are done. run() throws std::runtime_error when
// no window can be made.
class PlatformStart {
public:
    virtual ~PlatformStart() = default;
    virtual bool alongside() const { return false; }
    virtual void run() {}
};

// Made before any thread is started.
std::unique_ptr<PlatformStart> startPlatform();

// Opens the window (finishing `start`, run or not), installs the GL renderer, the sound (null
// output when no device opens), the URL opener and the screen keeper. Throws
// std::runtime_error when no window can be made.
std::unique_ptr<Platform> openPlatform(Engine& engine, const WindowConfig& cfg, std::unique_ptr<PlatformStart> start);
inline std::unique_ptr<Platform> openPlatform(Engine& engine, const WindowConfig& cfg) {
    return openPlatform(engine, cfg, startPlatform());
}

// The device's store of settings: `path` when given (a file for the desktop's store),
// otherwise the platform's own place for it. warn receives the store's warnings.
std::unique_ptr<SettingsStore> openPlatformStore(const std::optional<std::string>& path, SettingsStore::WarnFn warn);

}  // namespace sh
