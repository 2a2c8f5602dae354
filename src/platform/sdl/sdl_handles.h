/*
 * Stateless deleters let std::unique_ptr own SDL objects; an empty handle frees nothing, because
 * unique_ptr skips the deleter for null.
 */
#pragma once
// Owning handles for SDL objects: each is freed with its own SDL call.
#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>

namespace korvalin::sdl {

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
// SDL_DestroyRenderer also frees the renderer's textures, so release texture handles before their
// renderer.
struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
// Fonts must be closed before TTF_Quit runs.
struct FontDeleter {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

using WindowHandle = std::unique_ptr<SDL_Window, WindowDeleter>;
using RendererHandle = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using TextureHandle = std::unique_ptr<SDL_Texture, TextureDeleter>;
using SurfaceHandle = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
using FontHandle = std::unique_ptr<TTF_Font, FontDeleter>;

}  // namespace korvalin::sdl
