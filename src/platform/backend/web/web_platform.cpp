// The web platform: the page's canvas with a WebGL2 context (the GL ES 3.0
// renderer unchanged), browser events into the input queue, the canvas kept
// at the viewport's size in device pixels, page visibility and focus (and the
// page's turn-the-phone hint, which counts as the game out of sight), the
// main loop on the browser's animation frame, emscripten's OpenAL for sound,
// links opened with window.open, the stored settings in IndexedDB with a
// localStorage copy (web_settings_store.h), a recorded replay handed over as a
// download, and a closing screen when the game quits (a page cannot close itself).
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <emscripten.h>
#include <emscripten/html5.h>

#include "platform/app/frame_beat.h"
#include "platform/app/platform.h"
#include "platform/audio/audio.h"
#include "platform/backend/gles3/gles3_renderer.h"
#include "platform/backend/openal/openal_audio.h"
#include "platform/backend/web/web_input.h"
#include "platform/backend/web/web_probe.h"
#include "platform/backend/web/web_settings_store.h"
#include "platform/core/screen.h"
#include "platform/core/text_table.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/settings/settings_store.h"
#include "platform/system/app_services.h"

namespace sh {

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kStoreKey = "stackhouse.settings";
// A frame after the page slept (hidden, a debugger) counts as this long at most, so the
// game never jumps ahead by the time it was away.
constexpr double kLongestStepMs = 100;

// clang-format off
EM_JS(void, shOpenUrl, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });
EM_JS(void, shKeepScreenOn, (int on), {
    // The Wake Lock API where the browser has it; without it the screen may sleep as usual.
    try {
        if (on && navigator.wakeLock && !Module.shWakeLock)
            navigator.wakeLock.request("screen").then(l => { Module.shWakeLock = l; }).catch(() => {});
        if (!on && Module.shWakeLock) {
            Module.shWakeLock.release();
            Module.shWakeLock = null;
        }
    } catch (e) {
    }
});
// clang-format on
// The page's own words come from the game's string tables: the closing page's hint holds the
// link between the marks \x01 and \x02.
// clang-format off
EM_JS(void, shShowClosed, (const char* title, const char* hint), {
    if (Module.shShowClosed) Module.shShowClosed(UTF8ToString(title), UTF8ToString(hint));
});
EM_JS(void, shFirstFrame, (const char* turn, const char* language), {
    if (Module.shFirstFrame) Module.shFirstFrame(UTF8ToString(turn), UTF8ToString(language));
});
// clang-format on
// A replay handed to the player: the browser downloads it as a text file.
// clang-format off
EM_JS(void, shDownload, (const char* name, const char* text), {
    const url = URL.createObjectURL(new Blob([UTF8ToString(text)], {type: "text/plain"}));
    const a = document.createElement("a");
    a.href = url;
    a.download = UTF8ToString(name);
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
});
// clang-format on
// The page calls back into the game when it is hidden or closed (pagehide, beforeunload).
// fn is a wasm table index of a void(void*) function.
// clang-format off
EM_JS(void, shOnPageHide, (intptr_t fn, void* self), {
    const call = () => { wasmTable.get(fn)(self); };
    window.addEventListener("pagehide", call);
    window.addEventListener("beforeunload", call);
});
// clang-format on
// The page's hint that covers the game (a phone held upright): Module.shCover, when the page
// has one, says whether it is up now and calls back on every change. fn is a wasm table
// index of a void(void*, int) function. Returns whether the hint is up now.
// clang-format off
EM_JS(int, shWatchCover, (intptr_t fn, void* self), {
    const cover = Module.shCover;
    if (!cover) return 0;
    cover.watch(up => { wasmTable.get(fn)(self, up ? 1 : 0); });
    return cover.up() ? 1 : 0;
});
// clang-format on

class WebPlatform : public Platform {
public:
    explicit WebPlatform(Engine& engine);
    ~WebPlatform() override;
    bool pumpEvents() override;
    long long paceFrame() override;
    void runLoop(std::function<bool()> frame, std::function<void()> done) override;

private:
    void openCanvas();
    void syncSize();
    void pageHidden();
    void pageShown();
    void setCovered(bool covered);
    // Tells the game when it goes out of sight (hidden, blurred or covered) or comes back.
    void updateSight();
    // One frame of the game; false (the closing screen shown) once it has ended.
    bool step();
    static EM_BOOL onAnimationFrame(double now, void* self);
    static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self);
    static EM_BOOL onFocus(int type, const EmscriptenFocusEvent*, void* self);
    static EM_BOOL onResize(int, const EmscriptenUiEvent*, void* self);
    static EM_BOOL onOrientation(int, const EmscriptenOrientationChangeEvent*, void* self);
    static EM_BOOL onContextLost(int, const void*, void* self);
    static void onPageHide(void* self);
    static void onCover(void* self, int up);

    Engine& engine_;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl_ = 0;
    web::WebInput input_;
    std::function<bool()> frame_;
    std::function<void()> done_;
    bool sizeDirty_ = true;
    bool running_ = false;
    bool firstFrame_ = true;
    bool focused_ = true;   // the page is visible and has the focus
    bool covered_ = false;  // the page's hint hides the game
    bool inSight_ = true;   // what the game was last told
    double lastFrameMs_ = 0;
    FrameBeat beat_;
};

WebPlatform::WebPlatform(Engine& engine) : engine_(engine), input_(engine.input(), kCanvas) {
    openCanvas();
    // The browser holds the audio context until a gesture; emscripten's OpenAL resumes it at
    // the first touch, click or key.
    if (auto audio = openal::OpenAlAudio::open(engine)) engine.audio().setBackend(std::move(audio));
    engine.app().setUrlOpener([](const std::string& url) {
        shOpenUrl(url.c_str());
        return true;
    });
    engine.app().setScreenKeeper([](bool on) { shKeepScreenOn(on ? 1 : 0); });
    engine.app().setReplaySaver([](const std::string& text) { shDownload("stackhouse-replay.txt", text.c_str()); });
    if (engine.app().screenKeptOn()) shKeepScreenOn(1);

    emscripten_set_visibilitychange_callback(this, EM_TRUE, &WebPlatform::onVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebPlatform::onFocus);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebPlatform::onFocus);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebPlatform::onResize);
    emscripten_set_orientationchange_callback(this, EM_TRUE, &WebPlatform::onOrientation);
    emscripten_set_webglcontextlost_callback(kCanvas, this, EM_TRUE,
                                             reinterpret_cast<em_webgl_context_callback>(&WebPlatform::onContextLost));
    shOnPageHide(reinterpret_cast<intptr_t>(&WebPlatform::onPageHide), this);
    // A page opened upright starts with the game out of sight.
    if (shWatchCover(reinterpret_cast<intptr_t>(&WebPlatform::onCover), this)) setCovered(true);
    web::installProbes(&engine);
}

void WebPlatform::openCanvas() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;  // frames are drawn straight into the canvas; closed meshes hide their far faces
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    // The canvas keeps the last frame (its back buffer is always one frame old), so a frame
    // redraws only what changed since; a resize clears it, and the renderer then draws it whole.
    attrs.preserveDrawingBuffer = EM_TRUE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
    gl_ = emscripten_webgl_create_context(kCanvas, &attrs);
    if (gl_ <= 0) throw std::runtime_error("this browser gives no WebGL2 context");
    emscripten_webgl_make_context_current(gl_);
    syncSize();
    // The browser shows the canvas when the animation frame returns: nothing to present.
    auto renderer = std::make_unique<gles3::Gles3Renderer>(engine_, [] {});
    renderer->setBufferAge([] { return 1; });
    engine_.render().setBackend(std::move(renderer));
}

WebPlatform::~WebPlatform() {
    web::installProbes(nullptr);
    engine_.render().setBackend(nullptr);
    engine_.audio().setBackend(nullptr);
    engine_.app().setScreenKeeper(nullptr);
    engine_.app().setReplaySaver(nullptr);
    emscripten_webgl_destroy_context(gl_);
}

// The canvas's CSS box fills the viewport; its drawing buffer is that box in device pixels.
void WebPlatform::syncSize() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    int curW = 0, curH = 0;
    emscripten_get_canvas_element_size(kCanvas, &curW, &curH);
    if (w != curW || h != curH) emscripten_set_canvas_element_size(kCanvas, w, h);
    if (w != engine_.screen().width() || h != engine_.screen().height()) engine_.screen().resize(w, h);
    input_.setScale(cssW > 0 ? w / cssW : ratio, h);
    sizeDirty_ = false;
}

bool WebPlatform::pumpEvents() {
    // The events themselves arrived between frames, straight into the input queue.
    if (sizeDirty_) syncSize();
    return true;
}

long long WebPlatform::paceFrame() {
    const double now = emscripten_get_now();
    if (firstFrame_) {
        firstFrame_ = false;
        lastFrameMs_ = now;
        return 1000000 / 60;
    }
    const double ms = std::clamp(now - lastFrameMs_, 0.001, kLongestStepMs);
    lastFrameMs_ = now;
    return static_cast<long long>(std::llround(ms * 1000));
}

void WebPlatform::runLoop(std::function<bool()> frame, std::function<void()> done) {
    frame_ = std::move(frame);
    done_ = std::move(done);
    running_ = true;
    emscripten_request_animation_frame_loop(&WebPlatform::onAnimationFrame, this);
}

EM_BOOL WebPlatform::onAnimationFrame(double now, void* self) {
    auto* p = static_cast<WebPlatform*>(self);
    if (!p->running_) return EM_FALSE;
    // The display's rate, or the game's own when it asks for fewer frames, on the animation
    // frames' own times.
    if (!p->beat_.due(now, p->engine_.time().targetFrameRate())) return EM_TRUE;
    return p->step() ? EM_TRUE : EM_FALSE;
}

bool WebPlatform::step() {
    const bool first = firstFrame_;
    if (!frame_()) {
        // The game quit (or stopped on broken data): store what it has and say goodbye.
        running_ = false;
        engine_.settings().flush();
        done_();
        const TextTable& texts = engine_.texts();
        shShowClosed(texts.text("web.closedTitle").c_str(), texts.format("web.closedHint", {"\x01", "\x02"}).c_str());
        return false;
    }
    if (first) shFirstFrame(engine_.texts().text("web.turn").c_str(), engine_.texts().language().c_str());
    return true;
}

void WebPlatform::pageHidden() {
    input_.cancelTouch();
    focused_ = false;
    updateSight();
    engine_.settings().flush();
}

void WebPlatform::pageShown() {
    focused_ = true;
    updateSight();
}

// Under the hint the player sees nothing of the game: the game scene pauses as on a focus
// loss, no finger stays down and no key reaches it.
void WebPlatform::setCovered(bool covered) {
    covered_ = covered;
    input_.setCovered(covered);
    if (covered) input_.cancelTouch();
    updateSight();
}

void WebPlatform::updateSight() {
    const bool inSight = focused_ && !covered_;
    if (inSight == inSight_) return;
    inSight_ = inSight;
    engine_.input().push({inSight ? InputEvent::Type::FocusGained : InputEvent::Type::FocusLost});
}

EM_BOOL WebPlatform::onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    auto* p = static_cast<WebPlatform*>(self);
    if (e->hidden) {
        p->pageHidden();
        // A hidden page gets no animation frames: this frame applies the pause now, so the
        // game is already paused (and its state stored) while the page sleeps.
        if (p->running_) p->step();
    } else {
        p->pageShown();
    }
    return EM_FALSE;
}

EM_BOOL WebPlatform::onFocus(int type, const EmscriptenFocusEvent*, void* self) {
    auto* p = static_cast<WebPlatform*>(self);
    if (type == EMSCRIPTEN_EVENT_BLUR)
        p->pageHidden();
    else
        p->pageShown();
    return EM_FALSE;
}

EM_BOOL WebPlatform::onResize(int, const EmscriptenUiEvent*, void* self) {
    static_cast<WebPlatform*>(self)->sizeDirty_ = true;
    return EM_FALSE;
}

EM_BOOL WebPlatform::onOrientation(int, const EmscriptenOrientationChangeEvent*, void* self) {
    static_cast<WebPlatform*>(self)->sizeDirty_ = true;
    return EM_FALSE;
}

EM_BOOL WebPlatform::onContextLost(int, const void*, void* self) {
    static_cast<WebPlatform*>(self)->engine_.log().error("the browser took the WebGL context away; reload the page");
    return EM_FALSE;
}

void WebPlatform::onPageHide(void* self) { static_cast<WebPlatform*>(self)->engine_.settings().flush(); }

void WebPlatform::onCover(void* self, int up) { static_cast<WebPlatform*>(self)->setCovered(up != 0); }

}  // namespace

std::unique_ptr<PlatformStart> startPlatform() { return std::make_unique<PlatformStart>(); }

std::unique_ptr<Platform> openPlatform(Engine& engine, const WindowConfig&, std::unique_ptr<PlatformStart>) {
    return std::make_unique<WebPlatform>(engine);
}

std::unique_ptr<SettingsStore> openPlatformStore(const std::optional<std::string>& path, SettingsStore::WarnFn warn) {
    return std::make_unique<web::WebSettingsStore>(path ? *path : kStoreKey, std::move(warn));
}

}  // namespace sh
