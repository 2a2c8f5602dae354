#include "platform/sdl/screenshot.h"

#include <SDL_image.h>

#include "platform/sdl/sdl_handles.h"

namespace korvalin::sdl {

bool save_screenshot(SDL_Renderer* renderer, const std::filesystem::path& file, std::string& error) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) {
        error = SDL_GetError();
        return false;
    }
    // No alpha channel: the window's pixels are opaque whatever the framebuffer keeps there.
    SurfaceHandle surface(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888));
    if (!surface || SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, surface->pixels, surface->pitch) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (IMG_SavePNG(surface.get(), file.string().c_str()) != 0) {
        error = IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace korvalin::sdl
