#pragma once
// Draws a painted frame with SDL's renderer: bars around the reference view,
// the camera's background inside it, then the triangles and texts in order.
// On SDL's software renderer the triangles go to it as the rectangles of
// pixels they cover (see SpanFill), which it fills many times faster.
#include <SDL.h>

#include <vector>

#include "platform/sdl/painter.h"
#include "platform/sdl/sdl_handles.h"
#include "platform/sdl/span_fill.h"
#include "platform/sdl/text_renderer.h"

namespace korvalin::sdl {

class FrameDrawer {
public:
    FrameDrawer(SDL_Renderer* renderer, TextRenderer& text);
    void draw(const PaintedFrame& frame);

private:
    SDL_Renderer* renderer_;
    TextRenderer& text_;
    bool software_ = false;  // SDL's software renderer
    std::vector<SDL_Vertex> vertices_;
    std::vector<PixelBox> boxes_;  // reused each frame
    std::vector<SDL_Rect> rects_;
    TextureHandle tint_;  // a translucent colour to blit boxes of (see blend_boxes)
    int tint_w_ = 0, tint_h_ = 0;

    void draw_triangles(std::size_t first, std::size_t count, const PaintedFrame& frame);
    void fill_triangles_as_boxes(std::size_t first, std::size_t count, const PaintedFrame& frame, const SDL_Rect& cut);
    void fill_rect(const SDL_FRect& rect, Color color);
    void blend_boxes(Color color);
};

}  // namespace korvalin::sdl
