#pragma once
// What a port implements: every interface through which the engine reaches a device, named in
// this one header. backend/sdl is the desktop's port, backend/web the browser's; backend/null
// is the null port (no window, no GPU, no sound, a memory store), which every build links
// beside its own: the headless runs use it, and a new port starts as a copy of it
// (docs/ports.md). Nothing outside src/platform/backend includes a window, GL, sound or browser
// header; the runner reaches them only through what is named here.
//
// THE INTERFACES A PORT IMPLEMENTS
//   startPlatform, PlatformStart    what starts before the engine has loaded anything
//   openPlatform, Platform          the window, its events, the clock and the main loop
//   RenderBackend                   (render/render_backend.h) draws the engine's state
//   AudioBackend                    (audio/audio_backend.h) sounds the AudioSources
//   openPlatformStore, SettingsStore  (settings/settings_store.h) the device's stored settings
//   AppServices::UrlOpener          (system/app_services.h) opens a link (without one, the
//                                   desktop starts xdg-open)
//   AppServices::ScreenKeeper       keeps the screen awake while the game asks it to
//   AppServices::setReplaySaver     (optional) hands a recorded replay to the player (the
//                                   browser's download); without one a recording goes only to
//                                   its --record file
//   system_calls                    (system/system_calls.h) processes and the network, linked
//                                   in: the POSIX ones, or the port's own
// and what it calls on the engine: Input::push with each event (input/input.h; the first finger
// is also the primary mouse button, the back key arrives as Escape, losing the screen is
// FocusLost), Screen::resize with the drawable size (core/screen.h).
//
// THE ORDER OF CALLS (app/runner.cpp)
//   1. startPlatform()                           before any thread starts (none when the run
//                                                only prints the stored settings)
//   2. openPlatformStore(path, warn)             the store, installed into the engine; then the
//                                                first scene loads
//      PlatformStart::run()                      meanwhile on the main thread when alongside()
//                                                is true (the scene loads on another), else
//                                                after the load
//   3. openPlatform(engine, config, start)       once both are done: installs the RenderBackend,
//                                                the AudioBackend (the sounds the scene started
//                                                are handed to it), the URL opener and the
//                                                screen keeper; resizes the Screen
//   4. Platform::runLoop(frame, done)            calls frame() until it returns false, then
//                                                done(); each frame():
//        Platform::pumpEvents()                  events into the input queue; false: closed
//        Platform::paceFrame()                   the real length of the frame that ended
//        the engine's frame                      which ends in RenderBackend::draw and, inside
//                                                it, AudioBackend calls as sources change
//   5. the Platform destroyed                    takes its backends back out of the engine
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/audio_backend.h"
#include "platform/render/render_backend.h"
#include "platform/settings/settings_store.h"
#include "platform/system/app_services.h"
#include "platform/system/system_calls.h"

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

// The linked port's entry points (backend/sdl on the desktop, backend/web in the browser).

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

// The null port's (backend/null/null_port.cpp), linked into every build: the same three,
// for a run with no window, no GPU and no sound. A headless run opens it in place of the
// linked port's window and keeps the linked port's store (--settings names its file).
namespace null_port {
std::unique_ptr<PlatformStart> startPlatform();
// Installs the null renderer and the null sound (there is no device to fail).
std::unique_ptr<Platform> openPlatform(Engine& engine, const WindowConfig& cfg, std::unique_ptr<PlatformStart> start);
// Values kept in memory only: a path given is not used (a warning says so).
std::unique_ptr<SettingsStore> openPlatformStore(const std::optional<std::string>& path, SettingsStore::WarnFn warn);
}  // namespace null_port

}  // namespace sh
