// The desktop platform: SDL2 with an OpenGL ES 3.0 context, window events
// turned into input, F11 and Alt+Enter for full screen, the frame pacing and
// a blocking main loop, the GL renderer and the engine's mixer on an SDL audio
// device installed into the engine, links opened by the system opener
// (xdg-open), and the stored settings in an SQLite file in the user's data
// folder.
//
// Pacing: a frame does its work first and waits for its beat afterwards,
// just before it is shown (present), so frames reach the screen at even
// intervals however long each one's own work took, as long as it fits the
// period. paceFrame, at the start of the next frame, only measures.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <SDL2/SDL.h>

#include "platform/app/platform.h"
#include "platform/audio/audio.h"
#include "platform/backend/gles3/first_frame_prefetch.h"
#include "platform/backend/gles3/gles3_renderer.h"
#include "platform/backend/sdl/sdl_audio.h"
#include "platform/backend/sdl/sdl_input.h"
#include "platform/backend/sdl/x11_window.h"
#include "platform/core/screen.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/settings/sqlite_settings_store.h"
#include "platform/system/app_services.h"

namespace sh {

namespace {

using Clock = std::chrono::steady_clock;

std::string sdlError(const std::string& what) { return what + ": " + SDL_GetError(); }

// The sound device check, made at once (its child process comes before any thread), and SDL's
// video, started while the first scene loads; the sound device opens once the video is up.
class DesktopStart : public PlatformStart {
public:
    DesktopStart() {
#ifdef __GLIBC__
        // The threads that load the scene and decode its pictures free what they used on the
        // main thread's behalf; with an allocator arena of their own, the main thread could
        // never reuse that memory and the game's peak would carry it for the whole run.
        mallopt(M_ARENA_MAX, 1);
#endif
    }
    ~DesktopStart() override {
        sound.abandon();  // SDL's audio goes before SDL itself
        if (videoUp_) SDL_Quit();
    }
    bool alongside() const override { return true; }
    void run() override {
        if (videoUp_) return;
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            throw std::runtime_error(sdlError("SDL cannot start its video"));
        videoUp_ = true;
        sound.begin();
    }
    // The video, now the window's to shut down.
    void handOver() { videoUp_ = false; }
    sdl::SdlAudioStart sound;

private:
    bool videoUp_ = false;
};

class SdlDesktop : public Platform {
public:
    SdlDesktop(Engine& engine, const WindowConfig& cfg, DesktopStart& start);
    ~SdlDesktop() override;
    bool pumpEvents() override;
    long long paceFrame() override;
    void runLoop(std::function<bool()> frame, std::function<void()> done) override {
        while (frame()) {}
        done();
    }

private:
    void openWindow(const WindowConfig& cfg);
    void syncSize();
    void toggleFullscreen();
    // Without a window manager nobody carries out a full-screen change: the window is placed here.
    void placeWithoutWindowManager(bool fullscreen);
    bool handleWindowKeys(const SDL_Event& ev);
    void handleWindowEvent(Uint8 what);
    int frameRate() const;
    void waitForBeat(int fps);
    void present();
    std::function<int()> backBufferAge() const;

    Engine& engine_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    SdlInput input_;
    bool open_ = true;
    bool paced_ = false;
    bool beatStarted_ = false;       // a frame has been shown: the beat counts from it
    bool presented_ = false;         // this frame was shown (and waited for its beat)
    SDL_Rect windowed_{0, 0, 0, 0};  // where the window was before full screen
    Clock::time_point frameStart_, deadline_;
    std::unique_ptr<gles3::FirstFramePrefetch> prefetch_;  // until the renderer takes it
};

SdlDesktop::SdlDesktop(Engine& engine, const WindowConfig& cfg, DesktopStart& start) : engine_(engine) {
    // The font and the loaded scene's pictures get ready on another thread while the window
    // opens, and so does the sound device.
    start.run();
    prefetch_ = std::make_unique<gles3::FirstFramePrefetch>(gles3::Gles3Renderer::fontFile(engine),
                                                            gles3::firstFramePictures(engine));
    start.handOver();
    try {
        openWindow(cfg);
        if (auto audio = start.sound.finish(engine)) engine.audio().setBackend(std::move(audio));
    } catch (...) {
        start.sound.abandon();
        if (gl_) SDL_GL_DeleteContext(gl_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
        throw;
    }
    engine.app().setScreenKeeper([](bool on) { on ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver(); });
    if (engine.app().screenKeptOn()) SDL_DisableScreenSaver();
}

void SdlDesktop::openWindow(const WindowConfig& cfg) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);  // closed meshes hide their own far faces
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (cfg.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(cfg.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, cfg.width, cfg.height,
                               flags);
    if (!window_) throw std::runtime_error(sdlError("no window"));
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) throw std::runtime_error(sdlError("no OpenGL ES 3.0 context"));
    SDL_GL_MakeCurrent(window_, gl_);
    SDL_GL_SetSwapInterval(0);  // paceFrame keeps the frame rate
    SDL_Rect display{0, 0, cfg.width, cfg.height};
    SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display);
    windowed_ = {display.x + (display.w - cfg.width) / 2, display.y + (display.h - cfg.height) / 2, cfg.width,
                 cfg.height};
    if (cfg.fullscreen) placeWithoutWindowManager(true);
    syncSize();
    auto renderer = std::make_unique<gles3::Gles3Renderer>(engine_, [this] { present(); });
    renderer->setBufferAge(backBufferAge());
    renderer->setPrefetch(std::move(prefetch_));
    engine_.render().setBackend(std::move(renderer));
}

SdlDesktop::~SdlDesktop() {
    // GL objects go while their context still exists, the sound device before SDL.
    engine_.render().setBackend(nullptr);
    engine_.audio().setBackend(nullptr);
    engine_.app().setScreenKeeper(nullptr);
    SDL_GL_DeleteContext(gl_);
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

void SdlDesktop::syncSize() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    if (w != engine_.screen().width() || h != engine_.screen().height()) engine_.screen().resize(w, h);
}

void SdlDesktop::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) {
        SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    }
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    placeWithoutWindowManager(!full);
    syncSize();
}

void SdlDesktop::placeWithoutWindowManager(bool fullscreen) {
    // With a window manager the change comes back as a real resize; SDL follows it.
    if (x11::windowManager(window_) != x11::Manager::Absent) return;
    if (fullscreen) {
        SDL_Rect display;
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &display) != 0) return;
        x11::moveResize(window_, display);
    } else {
        x11::moveResize(window_, windowed_);
        // SDL still holds the full-screen size; this hands it the size the window really has.
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
    }
    // The sizes SDL reports from now on are the ones the X server gave.
    SDL_PumpEvents();
}

bool SdlDesktop::handleWindowKeys(const SDL_Event& ev) {
    if (ev.type != SDL_KEYDOWN || ev.key.repeat) return false;
    const SDL_Keycode k = ev.key.keysym.sym;
    const bool altEnter = (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (ev.key.keysym.mod & KMOD_ALT);
    if (k != SDLK_F11 && !altEnter) return false;
    toggleFullscreen();
    return true;
}

// Losing the window (focus taken, minimised, hidden) lifts the finger and tells
// the game, which pauses itself; getting it back is reported too.
void SdlDesktop::handleWindowEvent(Uint8 what) {
    switch (what) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            input_.cancelTouch(engine_.input());
            engine_.input().push({InputEvent::Type::FocusLost});
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED: engine_.input().push({InputEvent::Type::FocusGained}); break;
        default: break;
    }
}

bool SdlDesktop::pumpEvents() {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT) {
            open_ = false;
        } else if (ev.type == SDL_WINDOWEVENT) {
            handleWindowEvent(ev.window.event);
        } else if (ev.type == SDL_APP_WILLENTERBACKGROUND) {
            input_.cancelTouch(engine_.input());
            engine_.input().push({InputEvent::Type::FocusLost});
        } else if (ev.type == SDL_APP_DIDENTERFOREGROUND) {
            engine_.input().push({InputEvent::Type::FocusGained});
        } else if (!handleWindowKeys(ev)) {
            input_.handle(ev, window_, engine_.input());
        }
    }
    syncSize();
    return open_;
}

int SdlDesktop::frameRate() const {
    // -1 asks for the platform's own rate: a menu that never sets one still keeps a steady beat.
    constexpr int kPlatformRate = 60;
    const int asked = engine_.time().targetFrameRate();
    return asked < 0 ? kPlatformRate : asked;
}

// Frames keep to a fixed beat; a frame that ran late starts the beat again instead of rushing.
void SdlDesktop::waitForBeat(int fps) {
    const auto period = std::chrono::microseconds(1000000 / fps);
    deadline_ = std::max(deadline_ + period, Clock::now() - period);
    std::this_thread::sleep_until(deadline_);
}

// How old the window's back buffer is, where the driver says (EGL_EXT_buffer_age); null when it
// cannot (a GLX context, or a driver without the extension): every frame is then drawn whole.
// X11 keeps SDL's own choice of GLX: Mesa's software EGL on X11 has no buffer age and presents
// about 5 ms a frame slower at 1280x720 than its GLX.
std::function<int()> SdlDesktop::backBufferAge() const {
    const EGLDisplay display = eglGetCurrentDisplay();
    if (display == EGL_NO_DISPLAY) return nullptr;
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    if (!extensions || !std::strstr(extensions, "EGL_EXT_buffer_age")) return nullptr;
    return [display] {
        EGLint age = 0;
        if (!eglQuerySurface(display, eglGetCurrentSurface(EGL_DRAW), EGL_BUFFER_AGE_EXT, &age)) return 0;
        return static_cast<int>(age);
    };
}

void SdlDesktop::present() {
    const int fps = frameRate();
    if (fps > 0 && beatStarted_) {
        // The picture is finished before the wait, so the swap after it only shows it: how long
        // the driver takes to fill it (a software rasteriser on shared cores) stays inside the beat.
        glFinish();
        waitForBeat(fps);
    } else {
        // The first frame is shown at once: the beat starts from it.
        deadline_ = Clock::now();
        beatStarted_ = true;
    }
    SDL_GL_SwapWindow(window_);
    presented_ = true;
}

long long SdlDesktop::paceFrame() {
    const int fps = frameRate();
    if (!paced_) {
        // The first frame has no previous one to measure: it counts as one frame at the target rate.
        paced_ = true;
        frameStart_ = Clock::now();
        return fps > 0 ? 1000000 / fps : 1000000 / 60;
    }
    // A frame that showed nothing did not wait for its beat: it waits here instead.
    if (!presented_ && fps > 0) {
        if (!beatStarted_) deadline_ = frameStart_, beatStarted_ = true;
        waitForBeat(fps);
    }
    presented_ = false;
    const Clock::time_point now = Clock::now();
    const long long us = std::chrono::duration_cast<std::chrono::microseconds>(now - frameStart_).count();
    frameStart_ = now;
    return us > 0 ? us : 1;
}

}  // namespace

std::unique_ptr<PlatformStart> startPlatform() { return std::make_unique<DesktopStart>(); }

std::unique_ptr<Platform> openPlatform(Engine& engine, const WindowConfig& cfg, std::unique_ptr<PlatformStart> start) {
    auto* desktop = dynamic_cast<DesktopStart*>(start.get());
    if (!desktop) throw std::runtime_error("the desktop's window was started by another platform");
    return std::make_unique<SdlDesktop>(engine, cfg, *desktop);
}

std::unique_ptr<SettingsStore> openPlatformStore(const std::optional<std::string>& path, SettingsStore::WarnFn warn) {
    return std::make_unique<SqliteSettingsStore>(path ? *path : AppServices::userDataFolder() + "/settings.db",
                                                 std::move(warn));
}

}  // namespace sh
