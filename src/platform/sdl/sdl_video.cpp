#include "platform/sdl/sdl_video.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

namespace korvalin::sdl {

namespace {

bool set(const char* variable) {
    const char* v = SDL_getenv(variable);
    return v && *v;
}

// SDL falls back to drivers that draw nowhere; they count as a display only when asked for.
bool draws_nowhere(const char* driver) {
    return driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0 ||
                      SDL_strcmp(driver, "evdev") == 0);
}

}  // namespace

std::optional<SdlVideo> SdlVideo::start(std::string& error) {
#if defined(__linux__) && !defined(__ANDROID__)
    // On a Linux desktop the display is an X server or a Wayland compositor.
    // Trying Wayland where there is none only prints complaints.
    if (!set("SDL_VIDEODRIVER")) {
        if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
            error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
            return std::nullopt;
        }
        if (!set("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
#endif
    // Phones and desktops alike: a touch also moves the mouse, which we do not want twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return std::nullopt;
    }
    if (const char* driver = SDL_GetCurrentVideoDriver(); draws_nowhere(driver) && !set("SDL_VIDEODRIVER")) {
        error = std::string("only SDL's ") + driver + " video driver is available";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_Quit();
        return std::nullopt;
    }
    if (TTF_Init() != 0) {
        error = std::string("fonts: ") + TTF_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return std::nullopt;
    }
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
        error = std::string("images: ") + IMG_GetError();
        TTF_Quit();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return std::nullopt;
    }
    return SdlVideo();
}

SdlVideo::~SdlVideo() {
    if (!owns_) return;
    IMG_Quit();
    TTF_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    SDL_Quit();
}

}  // namespace korvalin::sdl
