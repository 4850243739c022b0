#pragma once
// Browser events turned into the engine's input queue, in canvas pixels with
// the origin at the bottom-left, as the desktop's. Touch: several fingers may
// be down; the first one is followed (reported as touch 0 and as the primary
// mouse button), later ones are ignored until it lifts, as on the desktop.
// Handled touch events are consumed, so the browser neither scrolls, zooms
// nor makes up mouse events from them. The mouse is the mouse; its button
// going up outside the canvas still counts. Keys: P, R and Escape (the back
// key of a phone's browser arrives as Escape). While the page covers the game
// (its turn-the-phone hint), neither the mouse nor a key reaches the game: a
// press there is the browser's, and so is its release.
#include <array>
#include <optional>

#include "platform/input/input.h"

namespace sh::web {

class WebInput {
public:
    // Listens on the canvas (touch, mouse down) and the window (mouse moves and releases, keys).
    WebInput(Input& input, const char* canvas);
    ~WebInput();
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    // The page lost the finger (hidden, blurred, covered): its touch is cancelled.
    void cancelTouch();
    // The page's hint covers the game (true) or has gone (false).
    void setCovered(bool covered) { covered_ = covered; }
    // Canvas pixels per CSS pixel and the canvas's height in pixels, kept by the platform.
    void setScale(double pixelsPerCss, int heightPx) {
        scale_ = pixelsPerCss;
        heightPx_ = heightPx;
    }

private:
    struct Handlers;
    void touch(int type, long id, long clientX, long clientY);
    void mouse(int type, int button, long clientX, long clientY);
    // False when the game must not see this key event.
    bool keyReachesGame(bool down, Key k);

    Input& input_;
    const char* canvas_;
    std::optional<long> finger_;
    double scale_ = 1;
    int heightPx_ = 1;
    bool covered_ = false;
    // Keys pressed while covered: their release is the browser's too.
    std::array<bool, static_cast<int>(Key::Count)> swallowed_{};
};

}  // namespace sh::web
