#pragma once
// The game's window and its renderer: resizable, 1280 x 720 unless asked
// otherwise, presented in step with the display when the driver can.
#include <SDL.h>

#include <string>

#include "platform/core/log.h"
#include "platform/sdl/sdl_handles.h"
#include "platform/sdl/view.h"
#include "platform/sdl/window_slot.h"

namespace korvalin::sdl {

struct WindowSize {
    int width = 1280;
    int height = 720;
};

class Window {
public:
    static constexpr int kCopyStep = 48;  // pixels right and down per copy already open

    // Throws std::runtime_error when no window or renderer can be made.
    Window(WindowSize size, bool fullscreen, Log& log);

    SDL_Window* get() const { return window_.get(); }
    SDL_Renderer* renderer() const { return renderer_.get(); }
    // The reference view inside the renderer's output this frame.
    Letterbox letterbox() const;
    // Renderer pixels per window coordinate (above 1 on high-density screens).
    Vec2 pixel_ratio() const;
    bool vsync() const { return vsync_; }
    int refresh_rate() const;

    int copy_index() const { return slot_.index(); }

private:
    WindowSlot slot_;
    WindowHandle window_;
    RendererHandle renderer_;
    bool vsync_ = false;
};

}  // namespace korvalin::sdl
