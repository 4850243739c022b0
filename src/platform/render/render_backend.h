#pragma once
// What a port implements to draw (app/platform.h names it with the rest): once a frame, at its
// end, the backend draws the engine's state (the cameras, renderers and text of the world, and
// the UI). The GL ES 3.0 renderer (backend/gles3) is the one every window uses.
#include <string>

namespace sh {

class Engine;

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual void draw(Engine& engine) = 0;
    // Keeps the next frame drawn for screenshot(): a window's frames are gone once shown, so
    // a frame that is to be written must be asked for before it is drawn.
    virtual void keepNextFrame() {}
    // Writes the last kept frame as PNG; false with a message when it cannot.
    virtual bool screenshot(const std::string& file, std::string& error) = 0;
};

}  // namespace sh
