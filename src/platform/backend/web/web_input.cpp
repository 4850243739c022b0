/*
 * Browser callbacks registered with a pointer to the object land in static handlers, which recover
 * the object and pass the event on to its members. Those turn CSS coordinates into canvas pixels
 * and push to the input queue, or drop the event according to the followed finger, the cover flag
 * and the per-key marks. Positions depend on the scale and height given through setScale, so it
 * has to run before the first pointer event and again whenever the canvas changes size.
 */
#include "platform/backend/web/web_input.h"

#include <cstring>

#include <emscripten/html5.h>

#include "platform/input/input.h"

namespace sh::web {

namespace {

const char* kWindow = EMSCRIPTEN_EVENT_TARGET_WINDOW;

// Matches the browser's code for the physical key, so the keyboard layout does not matter. On
// false, out is left unset.
bool gameKey(const char* code, Key& out) {
    if (std::strcmp(code, "KeyP") == 0)
        out = Key::P;
    else if (std::strcmp(code, "KeyR") == 0)
        out = Key::R;
    else if (std::strcmp(code, "Escape") == 0 || std::strcmp(code, "BrowserBack") == 0)
        out = Key::Escape;
    else
        return false;
    return true;
}

}  // namespace

// The C callbacks, kept apart from the class's members they call.
struct WebInput::Handlers {
    static EM_BOOL touch(int type, const EmscriptenTouchEvent* e, void* self) {
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            // The list also holds fingers that did not change in this event; without this test a
            // second finger lifting would report the end of the first one too.
            if (t.isChanged) static_cast<WebInput*>(self)->touch(type, t.identifier, t.clientX, t.clientY);
        }
        return EM_TRUE;  // no scrolling, zooming or mouse events made up from the finger
    }
    static EM_BOOL mouse(int type, const EmscriptenMouseEvent* e, void* self) {
        static_cast<WebInput*>(self)->mouse(type, e->button, e->clientX, e->clientY);
        // Moves and releases are heard on the whole window, so they are left for the browser to
        // handle as well.
        return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
    }
    static EM_BOOL key(int type, const EmscriptenKeyboardEvent* e, void* self) {
        Key k;
        if (!gameKey(e->code, k)) return EM_FALSE;
        auto* in = static_cast<WebInput*>(self);
        const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
        // Repeats return before keyReachesGame, which would take one for a new press: a key held
        // since the cover was up would lose its mark, and its release would then reach the game.
        if (e->repeat) return in->covered_ ? EM_FALSE : EM_TRUE;
        if (!in->keyReachesGame(down, k)) return EM_FALSE;
        in->input_.push({down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp, Vec2(0), k});
        return EM_TRUE;
    }
};

// The canvas pointer itself is kept and used again in the destructor, so the string must outlive
// this object.
WebInput::WebInput(Input& input, const char* canvas) : input_(input), canvas_(canvas) {
    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, &Handlers::touch);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, &Handlers::touch);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, &Handlers::touch);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, &Handlers::touch);
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, &Handlers::mouse);
    emscripten_set_mousemove_callback(kWindow, this, EM_TRUE, &Handlers::mouse);
    emscripten_set_mouseup_callback(kWindow, this, EM_TRUE, &Handlers::mouse);
    emscripten_set_keydown_callback(kWindow, this, EM_TRUE, &Handlers::key);
    emscripten_set_keyup_callback(kWindow, this, EM_TRUE, &Handlers::key);
}

WebInput::~WebInput() {
    // A null callback removes the listener. The browser holds a raw pointer to this object, so
    // every listener set by the constructor must be gone before the object is.
    for (const char* target : {canvas_, kWindow}) {
        emscripten_set_touchstart_callback(target, nullptr, EM_TRUE, nullptr);
        emscripten_set_touchmove_callback(target, nullptr, EM_TRUE, nullptr);
        emscripten_set_touchend_callback(target, nullptr, EM_TRUE, nullptr);
        emscripten_set_touchcancel_callback(target, nullptr, EM_TRUE, nullptr);
        emscripten_set_mousedown_callback(target, nullptr, EM_TRUE, nullptr);
        emscripten_set_mousemove_callback(target, nullptr, EM_TRUE, nullptr);
        emscripten_set_mouseup_callback(target, nullptr, EM_TRUE, nullptr);
        emscripten_set_keydown_callback(target, nullptr, EM_TRUE, nullptr);
        emscripten_set_keyup_callback(target, nullptr, EM_TRUE, nullptr);
    }
}

// The canvas fills the viewport from its top-left corner: client coordinates are canvas
// coordinates in CSS pixels.
void WebInput::touch(int type, long id, long clientX, long clientY) {
    using T = InputEvent::Type;
    // CSS y grows downwards, the game's upwards: at scale 3 and height 2400, a touch at (100, 200)
    // becomes (300, 1800).
    const Vec2 p(static_cast<float>(clientX * scale_), static_cast<float>(heightPx_ - clientY * scale_));
    switch (type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART:
            if (finger_) return;
            finger_ = id;
            input_.push({T::TouchDown, p});
            return;
        case EMSCRIPTEN_EVENT_TOUCHMOVE:
            if (finger_ == id) input_.push({T::TouchMove, p});
            return;
        case EMSCRIPTEN_EVENT_TOUCHEND:
        case EMSCRIPTEN_EVENT_TOUCHCANCEL:
            // Only the followed finger ends the touch; an empty finger_ matches no id, so an end
            // that comes after cancelTouch is dropped.
            if (finger_ != id) return;
            finger_.reset();
            input_.push({type == EMSCRIPTEN_EVENT_TOUCHEND ? T::TouchUp : T::TouchCancel, p});
            return;
        default: return;
    }
}

void WebInput::mouse(int type, int button, long clientX, long clientY) {
    using T = InputEvent::Type;
    // A tap on the page's hint makes up mouse events on the window: none is the game's.
    if (covered_) return;
    const Vec2 p(static_cast<float>(clientX * scale_), static_cast<float>(heightPx_ - clientY * scale_));
    // Tested before the button, which means nothing in a move event.
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE)
        input_.push({T::MouseMove, p});
    else if (button == 0)
        input_.push({type == EMSCRIPTEN_EVENT_MOUSEDOWN ? T::MouseDown : T::MouseUp, p});
}

// Covered, nothing reaches the game; after, the release of a press made under the cover
// does not either.
bool WebInput::keyReachesGame(bool down, Key k) {
    // A reference, so the mark is read for the decision first and then overwritten for the next
    // event of the same key.
    bool& swallowed = swallowed_[static_cast<int>(k)];
    const bool seen = !covered_ && (down || !swallowed);
    // P pressed under the cover is not seen and sets the mark; released after the cover has gone,
    // it is still not seen, but the mark clears, so the next press gets through.
    swallowed = down && !seen;
    return seen;
}

void WebInput::cancelTouch() {
    if (!finger_) return;
    finger_.reset();
    input_.push({InputEvent::Type::TouchCancel, Vec2(-1)});
}

}  // namespace sh::web
