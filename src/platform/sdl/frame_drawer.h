#pragma once
// Draws a painted frame with SDL's renderer: bars around the reference view,
// the camera's background inside it, then the triangles and texts in order.
#include <SDL.h>

#include <vector>

#include "platform/sdl/painter.h"
#include "platform/sdl/text_renderer.h"

namespace korvalin::sdl {

class FrameDrawer {
public:
    FrameDrawer(SDL_Renderer* renderer, TextRenderer& text) : renderer_(renderer), text_(text) {}
    void draw(const PaintedFrame& frame);

private:
    SDL_Renderer* renderer_;
    TextRenderer& text_;
    std::vector<SDL_Vertex> vertices_;

    void draw_triangles(std::size_t first, std::size_t count, const PaintedFrame& frame);
};

}  // namespace korvalin::sdl
