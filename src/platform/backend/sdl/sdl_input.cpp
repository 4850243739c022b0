/*
 * One switch either drops an SDL event or pushes a single InputEvent, with pointer positions
 * converted to drawable pixels first. Only touch keeps state: finger_ holds the id of the followed
 * finger from its down event until its up event, or until cancelTouch ends the touch early. Mouse
 * and key events are judged each on its own.
 */
#include "platform/backend/sdl/sdl_input.h"

#include "platform/input/input.h"

namespace sh {

namespace {

// Window coordinates (points, top-left origin) to drawable pixels (bottom-left origin).
Vec2 toPixels(SDL_Window* window, float x, float y) {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    // A window size of 0 is divided as 1, so the scale stays finite.
    const float sx = static_cast<float>(dw) / static_cast<float>(ww > 0 ? ww : 1);
    const float sy = static_cast<float>(dh) / static_cast<float>(wh > 0 ? wh : 1);
    // With an 800x600 window and a 1600x1200 drawable, both scales are 2 and a click at (100, 50)
    // becomes (200, 1100).
    return Vec2(x * sx, static_cast<float>(dh) - y * sy);
}

// Touch coordinates are 0..1 across the window.
Vec2 touchToPixels(SDL_Window* window, float nx, float ny) {
    int dw = 1, dh = 1;
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    return Vec2(nx * static_cast<float>(dw), (1 - ny) * static_cast<float>(dh));
}

bool gameKey(SDL_Scancode sc, Key& out) {
    switch (sc) {
        case SDL_SCANCODE_P: out = Key::P; return true;
        case SDL_SCANCODE_R: out = Key::R; return true;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK: out = Key::Escape; return true;
        default: return false;
    }
}

}  // namespace

void SdlInput::handle(const SDL_Event& ev, SDL_Window* window, Input& input) {
    using T = InputEvent::Type;
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) return;
            input.push({ev.type == SDL_MOUSEBUTTONDOWN ? T::MouseDown : T::MouseUp,
                        toPixels(window, static_cast<float>(ev.button.x), static_cast<float>(ev.button.y))});
            return;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
            input.push(
                {T::MouseMove, toPixels(window, static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y))});
            return;
        case SDL_FINGERDOWN:
            // Tests whether an id is held, not its value, so a finger with id 0 still blocks later
            // ones.
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID || finger_) return;
            finger_ = ev.tfinger.fingerId;
            input.push({T::TouchDown, touchToPixels(window, ev.tfinger.x, ev.tfinger.y)});
            return;
        case SDL_FINGERMOTION:
            // An empty finger_ equals no id, so motion without an accepted down is dropped.
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID || finger_ != ev.tfinger.fingerId) return;
            input.push({T::TouchMove, touchToPixels(window, ev.tfinger.x, ev.tfinger.y)});
            return;
        case SDL_FINGERUP:
            if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID || finger_ != ev.tfinger.fingerId) return;
            finger_.reset();
            input.push({T::TouchUp, touchToPixels(window, ev.tfinger.x, ev.tfinger.y)});
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            Key k;
            // k is set only when gameKey returns true; the return keeps it from being read
            // otherwise.
            if (ev.key.repeat || !gameKey(ev.key.keysym.scancode, k)) return;
            input.push({ev.type == SDL_KEYDOWN ? T::KeyDown : T::KeyUp, Vec2(0), k});
            return;
        }
        default: return;
    }
}

void SdlInput::cancelTouch(Input& input) {
    if (!finger_) return;
    // With the id forgotten, later motion and up events of the same finger no longer match, so no
    // TouchUp follows the cancel.
    finger_.reset();
    input.push({InputEvent::Type::TouchCancel, Vec2(-1)});
}

}  // namespace sh
