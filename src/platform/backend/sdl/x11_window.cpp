/*
 * Talks to the X server directly, through the display and window handles that SDL holds for its
 * own window. Each call fetches those handles afresh and gives its "not X11" answer when there are
 * none; builds without X11 get stubs with the same answers.
 */
#include "platform/backend/sdl/x11_window.h"

#if defined(SH_HAVE_X11)
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace sh::x11 {

#if defined(SH_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)

namespace {
bool x11Of(SDL_Window* window, Display*& display, Window& xwindow) {
    SDL_SysWMinfo info;
    // SDL reads the version to learn which struct layout the caller was built with, so it must be
    // filled in before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    display = info.info.x11.display;
    xwindow = info.info.x11.window;
    return display != nullptr;
}
}  // namespace

Manager windowManager(SDL_Window* window) {
    Display* d;
    Window w;
    if (!x11Of(window, d, w)) return Manager::NotX11;
    // True means look up without creating: None says that nobody on this server has used the name
    // yet.
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return Manager::Absent;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format,
                                          &items, &after, &data);
    // Success alone proves nothing: a missing property also returns it, with type None and no
    // items.
    const bool present = status == Success && type == XA_WINDOW && items == 1;
    if (data) XFree(data);
    return present ? Manager::Present : Manager::Absent;
}

void moveResize(SDL_Window* window, const SDL_Rect& r) {
    Display* d;
    Window w;
    if (!x11Of(window, d, w)) return;
    XMoveResizeWindow(d, w, r.x, r.y, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
    // Waits until the server has processed the request, rather than leaving it in Xlib's output
    // buffer.
    XSync(d, False);
}

bool realSize(SDL_Window* window, int& width, int& height) {
    Display* d;
    Window w;
    XWindowAttributes a;
    if (!x11Of(window, d, w) || !XGetWindowAttributes(d, w, &a)) return false;
    width = a.width;
    height = a.height;
    return true;
}

#else

Manager windowManager(SDL_Window*) { return Manager::NotX11; }
void moveResize(SDL_Window*, const SDL_Rect&) {}
bool realSize(SDL_Window*, int&, int&) { return false; }

#endif

}  // namespace sh::x11
