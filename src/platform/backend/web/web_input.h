#pragma once
// Browser events turned into the engine's input queue, in canvas pixels with
// the origin at the bottom-left, as the desktop's. Touch: several fingers may
// be down; the first one is followed (reported as touch 0 and as the primary
// mouse button), later ones are ignored until it lifts, as on the desktop.
// Handled touch events are consumed, so the browser neither scrolls, zooms
// nor makes up mouse events from them. The mouse is the mouse; its button
// going up outside the canvas still counts. Keys: P, R and Escape (the back
// key of a phone's browser arrives as Escape).
#include <optional>

namespace sh {
class Input;
}

namespace sh::web {

class WebInput {
public:
    // Listens on the canvas (touch, mouse down) and the window (mouse moves and releases, keys).
    WebInput(Input& input, const char* canvas);
    ~WebInput();
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    // The page lost the finger (hidden, blurred): its touch is cancelled.
    void cancelTouch();
    // Canvas pixels per CSS pixel and the canvas's height in pixels, kept by the platform.
    void setScale(double pixelsPerCss, int heightPx) {
        scale_ = pixelsPerCss;
        heightPx_ = heightPx;
    }

private:
    struct Handlers;
    void touch(int type, long id, long clientX, long clientY);
    void mouse(int type, int button, long clientX, long clientY);

    Input& input_;
    const char* canvas_;
    std::optional<long> finger_;
    double scale_ = 1;
    int heightPx_ = 1;
};

}  // namespace sh::web
