/*
 * Opens the game's window and a renderer for it, then answers questions about their current size
 * and display. The constructor either leaves both usable or throws. The sizes and the refresh rate
 * are asked of SDL at each call rather than stored, so they follow a resize or a move to another
 * display; only the vsync answer is kept from the start.
 */
#include "platform/sdl/window.h"

#include <fmt/format.h>

#include <stdexcept>

namespace korvalin::sdl {

Window::Window(WindowSize size, bool fullscreen, Log& log) {
    // SDL reads this hint when a texture is created, so it has to be set before any text is
    // rendered.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");  // smooth scaling of text
    // When the software renderer draws, it presents straight to the window
    // rather than through a GL texture (which would load a GL driver for nothing).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // With high density allowed, the renderer's output can have more pixels than the window has
    // coordinates, so drawing code must use the output size.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_.reset(SDL_CreateWindow("Korvalin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width, size.height,
                                   flags));
    if (!window_) throw std::runtime_error(fmt::format("cannot open a window: {}", SDL_GetError()));
    SDL_SetWindowMinimumSize(window_.get(), 320, 180);
    if (!fullscreen && slot_.index() > 0) {
        // Another copy's window is open in the middle: step this one aside.
        int x = 0, y = 0;
        SDL_GetWindowPosition(window_.get(), &x, &y);
        // The third copy has index 2 and moves 96 pixels right and down from the centred position.
        const int step = kCopyStep * slot_.index();
        SDL_SetWindowPosition(window_.get(), x + step, y + step);
        log.debug(fmt::format("window: copy {} of the game on this desktop, moved {} pixels aside", slot_.index() + 1,
                              step));
    }

    // Index -1 lets SDL take the first driver that supports the flags; the software renderer is
    // tried only if that fails.
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    if (!renderer_) renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer_) throw std::runtime_error(fmt::format("cannot draw in the window: {}", SDL_GetError()));
    SDL_SetRenderDrawBlendMode(renderer_.get(), SDL_BLENDMODE_BLEND);

    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_.get(), &info);
    // Read back from the renderer actually made, since the fallback does not ask for vsync; the
    // window loop paces itself when this is false.
    vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
    const char* driver = SDL_GetCurrentVideoDriver();
    log.debug(fmt::format("renderer: {} on {} ({}), {}x{} pixels, {}", info.name, driver ? driver : "no video driver",
                          (info.flags & SDL_RENDERER_SOFTWARE) ? "software" : "accelerated", w, h,
                          vsync_ ? "vsync" : fmt::format("paced to {} Hz", refresh_rate())));
}

Letterbox Window::letterbox() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &w, &h);
    return Letterbox(w, h);
}

Vec2 Window::pixel_ratio() const {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_.get(), &ww, &wh);
    SDL_GetRendererOutputSize(renderer_.get(), &pw, &ph);
    // A window without a size would divide by zero, so it counts as one pixel per coordinate.
    if (ww <= 0 || wh <= 0) return {1, 1};
    return {static_cast<float>(pw) / static_cast<float>(ww), static_cast<float>(ph) / static_cast<float>(wh)};
}

int Window::refresh_rate() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_.get());
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    // SDL reports a rate of 0 when it is unknown; 60 then stands in, so callers get a positive
    // number.
    return 60;
}

}  // namespace korvalin::sdl
