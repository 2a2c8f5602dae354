#pragma once
// Reads SDL's events and hands them to the input router in reference-view
// points: the left mouse button and the first finger on a touch screen are
// the pointer; the mouse wheel turns what lies under the mouse; Escape (and
// a phone's back key) is the back key; typed text
// and Backspace and Enter go to the field being typed into.
#include <SDL.h>

#include <optional>

#include "platform/sdl/input_router.h"
#include "platform/sdl/window.h"

namespace korvalin::sdl {

class EventPump {
public:
    // Text input starts off: on a phone it would raise the on-screen keyboard.
    EventPump(const Window& window, InputRouter& router) : window_(window), router_(router) { SDL_StopTextInput(); }
    // Handles every waiting event; false once the window was closed.
    bool poll();

private:
    const Window& window_;
    InputRouter& router_;
    bool mouse_down_ = false;
    std::optional<SDL_FingerID> finger_;
    bool text_input_on_ = false;

    Vec2 from_window(float x, float y) const;
    Vec2 from_touch(float x, float y) const;
};

}  // namespace korvalin::sdl
