#include "platform/sdl/frame_drawer.h"

#include <cmath>

namespace korvalin::sdl {

void FrameDrawer::draw(const PaintedFrame& frame) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const PixelRect& v = frame.view.viewport();
    const SDL_Rect clip{static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y)), static_cast<int>(std::lround(v.w)),
                        static_cast<int>(std::lround(v.h))};
    SDL_SetRenderDrawColor(renderer_, frame.background.r, frame.background.g, frame.background.b, 255);
    SDL_RenderFillRect(renderer_, &clip);
    SDL_RenderSetClipRect(renderer_, &clip);

    vertices_.resize(frame.vertices.size());
    for (std::size_t i = 0; i < frame.vertices.size(); ++i) {
        const DrawVertex& d = frame.vertices[i];
        vertices_[i] = SDL_Vertex{{d.position.x, d.position.y}, {d.color.r, d.color.g, d.color.b, d.color.a}, {0, 0}};
    }
    for (const DrawCommand& c : frame.commands) {
        if (c.kind == DrawCommand::Kind::Text) {
            text_.draw(frame.texts[c.first]);
        } else if (c.count >= 3) {
            SDL_RenderGeometry(renderer_, nullptr, vertices_.data() + c.first, static_cast<int>(c.count), nullptr, 0);
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    text_.end_frame();
}

}  // namespace korvalin::sdl
