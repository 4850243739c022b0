#pragma once
// What the X window system really does with the game's window. With no window
// manager running, nobody carries out a full-screen request: SDL reports the
// display's size at once while the window keeps its old one, so the frame is
// drawn zoomed and cropped until some real resize. These calls tell whether a
// window manager is there and, when none is, let the backend place the window
// itself. Off X11 (or built without its headers) they report "not X11".
#include <SDL2/SDL.h>

namespace sh::x11 {

enum class Manager { NotX11, Absent, Present };

// Looks at the root window's _NET_SUPPORTING_WM_CHECK, which every EWMH window manager sets.
Manager windowManager(SDL_Window* window);
// Moves and resizes the X window at once (honoured directly without a window manager).
void moveResize(SDL_Window* window, const SDL_Rect& r);
// The X window's real size; false off X11.
bool realSize(SDL_Window* window, int& w, int& h);

}  // namespace sh::x11
