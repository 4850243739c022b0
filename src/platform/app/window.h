#pragma once
// The desktop window backend seen from the runner: a window with a GL
// context, its events turned into the input queue, sound, and presentation.
#include <memory>
#include <string>

namespace sh {

class Engine;

struct WindowConfig {
    int width = 1280, height = 720;
    bool fullscreen = false;
    std::string title = "Stackhouse";
};

class DesktopBackend {
public:
    virtual ~DesktopBackend() = default;
    // Turns window events into input; false once the window was closed.
    virtual bool pumpEvents() = 0;
    // Waits so the loop runs at the engine's target frame rate (-1: the platform's 60, 0: no cap);
    // returns the real length of the frame in microseconds.
    virtual long long paceFrame() = 0;
};

// Opens the window, installs the GL renderer and the OpenAL sound (null output
// when no device opens). Throws std::runtime_error when no window can be made.
std::unique_ptr<DesktopBackend> createDesktopBackend(Engine& engine, const WindowConfig& cfg);

}  // namespace sh
