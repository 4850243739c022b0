#pragma once
// SDL events turned into the engine's input queue, in drawable pixels with the
// origin at the bottom-left. The mouse is the mouse; a finger is a touch (the
// first finger only, later fingers are ignored until it lifts). The mouse
// events SDL makes up from touches, and the touches it makes up from the
// mouse, are dropped so nothing arrives twice. Keys: P, R and Escape; the
// Android back key counts as Escape.
#include <optional>

#include <SDL2/SDL.h>

namespace sh {

class Input;

class SdlInput {
public:
    void handle(const SDL_Event& ev, SDL_Window* window, Input& input);
    // The window lost the finger (focus gone, app sent to the background): its touch is cancelled.
    void cancelTouch(Input& input);

private:
    std::optional<SDL_FingerID> finger_;
};

}  // namespace sh
