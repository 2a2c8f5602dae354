#pragma once
// Text with SDL2_ttf and the DejaVu fonts. Each distinct run is rendered once
// to a white texture and tinted when drawn; runs unused for a second are freed.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "platform/core/log.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/sdl_handles.h"
#include "platform/sdl/text_run.h"

namespace korvalin::sdl {

class TextRenderer {
public:
    TextRenderer(SDL_Renderer* renderer, Log& log);
    void draw(const TextDraw& text);
    // Frees the runs that were not drawn for a while.
    void end_frame();
    std::size_t cached() const { return cache_.size(); }

private:
    struct Run {
        TextureHandle texture;
        int width = 0, height = 0;
        std::uint64_t last_used = 0;
    };
    using Key = std::tuple<std::string, int, bool, int, int>;  // text, size, bold, wrap width, align

    SDL_Renderer* renderer_;
    FontShelf fonts_;
    std::map<Key, Run> cache_;
    std::uint64_t frame_ = 0;

    const Run* run(const TextDraw& text);
};

}  // namespace korvalin::sdl
