#include "platform/sdl/frame_drawer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace korvalin::sdl {

namespace {

constexpr float kLargeRectArea = 64 * 64;  // pixels; smaller rectangles stay in the triangle batch

bool same(const DrawVertex& a, const DrawVertex& b) { return a.position == b.position && a.color == b.color; }

bool axis_aligned(Vec2 a, Vec2 b) { return std::abs(a.x - b.x) < 1e-3f || std::abs(a.y - b.y) < 1e-3f; }

// Two triangles (a, b, c) and (a, c, d) of one colour that make an upright
// rectangle. SDL's software renderer draws such a pair as a rectangle itself
// (cut to whole pixels as a rectangle is, not as triangles are).
std::optional<SDL_FRect> rect_pair(const DrawVertex* t) {
    if (!same(t[0], t[3]) || !same(t[2], t[4])) return std::nullopt;
    const Color c = t[0].color;
    if (!(t[1].color == c && t[2].color == c && t[5].color == c)) return std::nullopt;
    const Vec2 a = t[0].position, b = t[1].position, cc = t[2].position, d = t[5].position;
    if (!axis_aligned(a, b) || !axis_aligned(b, cc) || !axis_aligned(cc, d) || !axis_aligned(d, a)) return std::nullopt;
    const float x0 = std::min({a.x, b.x, cc.x, d.x}), x1 = std::max({a.x, b.x, cc.x, d.x});
    const float y0 = std::min({a.y, b.y, cc.y, d.y}), y1 = std::max({a.y, b.y, cc.y, d.y});
    return SDL_FRect{x0, y0, x1 - x0, y1 - y0};
}

// A large one is faster as a rectangle on any renderer.
std::optional<SDL_FRect> large_rect(const DrawVertex* t) {
    auto rect = rect_pair(t);
    if (rect && rect->w * rect->h < kLargeRectArea) return std::nullopt;
    return rect;
}

// A mask's window in whole pixels, inside the view's.
SDL_Rect inside(const SDL_Rect& view, const PixelRect& window) {
    const int x0 = std::max(view.x, static_cast<int>(std::lround(window.x)));
    const int y0 = std::max(view.y, static_cast<int>(std::lround(window.y)));
    const int x1 = std::min(view.x + view.w, static_cast<int>(std::lround(window.x + window.w)));
    const int y1 = std::min(view.y + view.h, static_cast<int>(std::lround(window.y + window.h)));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

FrameDrawer::FrameDrawer(SDL_Renderer* renderer, TextRenderer& text) : renderer_(renderer), text_(text) {
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0;
}

void FrameDrawer::draw_triangles(std::size_t first, std::size_t count, const PaintedFrame& frame) {
    // Opaque triangles are drawn without blending: SDL's software renderer
    // fills those directly, where a blended triangle costs a scratch surface
    // and a blit each. Runs of one kind go to SDL in one call.
    const std::size_t end = first + count;
    std::size_t run = first;  // start of the triangles not yet drawn
    bool run_opaque = true;
    auto flush = [&](std::size_t upto) {
        if (upto <= run) return;
        SDL_SetRenderDrawBlendMode(renderer_, run_opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer_, nullptr, vertices_.data() + run, static_cast<int>(upto - run), nullptr, 0);
    };
    for (std::size_t i = first; i + 3 <= end; i += 3) {
        const DrawVertex* t = frame.vertices.data() + i;
        if (i + 6 <= end) {
            if (const auto rect = large_rect(t)) {
                flush(i);
                fill_rect(*rect, t[0].color);
                i += 3;
                run = i + 3;
                continue;
            }
        }
        const bool opaque = t[0].color.a == 255 && t[1].color.a == 255 && t[2].color.a == 255;
        if (opaque != run_opaque) {
            flush(i);
            run = i;
            run_opaque = opaque;
        }
    }
    flush(end);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void FrameDrawer::fill_rect(const SDL_FRect& rect, Color c) {
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer_, &rect);
}

void FrameDrawer::fill_triangles_as_boxes(std::size_t first, std::size_t count, const PaintedFrame& frame,
                                          const SDL_Rect& cut) {
    // The pixels SDL's triangle fill would cover, handed to it as rectangles:
    // runs of one colour (a shape's fill, its outline, a line) at a time, in
    // order.
    SpanFill spans({cut.x, cut.y, cut.w, cut.h});
    const std::size_t end = first + count;
    std::size_t i = first;
    while (i + 3 <= end) {
        const DrawVertex* t = frame.vertices.data() + i;
        if (i + 6 <= end) {
            if (const auto rect = large_rect(t)) {
                fill_rect(*rect, t[0].color);
                i += 6;
                continue;
            }
            if (rect_pair(t)) {
                // SDL decides itself whether a small pair is a rectangle or two
                // triangles; it is given the pair as before, to draw it as before.
                SDL_SetRenderDrawBlendMode(renderer_, t[0].color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                SDL_RenderGeometry(renderer_, nullptr, vertices_.data() + i, 6, nullptr, 0);
                i += 6;
                continue;
            }
        }
        const Color c = t[0].color;
        if (!(t[1].color == c && t[2].color == c)) {
            // Colours blended across a triangle: only SDL's own fill does those.
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_RenderGeometry(renderer_, nullptr, vertices_.data() + i, 3, nullptr, 0);
            i += 3;
            continue;
        }
        for (; i + 3 <= end; i += 3) {
            const DrawVertex* u = frame.vertices.data() + i;
            if (!(u[0].color == c && u[1].color == c && u[2].color == c)) break;
            if (u != t && i + 6 <= end && rect_pair(u)) break;
            spans.add_triangle(u[0].position, u[1].position, u[2].position);
        }
        if (spans.empty()) continue;
        boxes_.clear();
        spans.take(boxes_, c.a == 255);
        if (c.a == 255) {
            rects_.resize(boxes_.size());
            for (std::size_t k = 0; k < boxes_.size(); ++k)
                rects_[k] = SDL_Rect{boxes_[k].x, boxes_[k].y, boxes_[k].w, boxes_[k].h};
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
            SDL_RenderFillRects(renderer_, rects_.data(), static_cast<int>(rects_.size()));
        } else {
            blend_boxes(c);
        }
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void FrameDrawer::blend_boxes(Color c) {
    // SDL blends a translucent triangle by blitting a surface of its colour
    // onto the frame; its rectangle fill rounds differently. The boxes are
    // blitted from a texture of the colour, so each pixel is blended as the
    // triangle fill would have blended it.
    int w = 0, h = 0;
    for (const PixelBox& b : boxes_) w = std::max(w, b.w), h = std::max(h, b.h);
    if (w <= 0 || h <= 0) return;
    if (w > tint_w_ || h > tint_h_) {
        tint_w_ = std::max(w, tint_w_), tint_h_ = std::max(h, tint_h_);
        tint_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, tint_w_,
                                      tint_h_));
        if (!tint_) {
            tint_w_ = tint_h_ = 0;
            return;
        }
        SDL_SetTextureBlendMode(tint_.get(), SDL_BLENDMODE_BLEND);
    }
    const SDL_Rect area{0, 0, w, h};
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(tint_.get(), &area, &pixels, &pitch) != 0) return;
    const Uint32 argb = (Uint32{c.a} << 24) | (Uint32{c.r} << 16) | (Uint32{c.g} << 8) | Uint32{c.b};
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch);
        std::fill(row, row + w, argb);
    }
    SDL_UnlockTexture(tint_.get());
    for (const PixelBox& b : boxes_) {
        const SDL_Rect from{0, 0, b.w, b.h}, to{b.x, b.y, b.w, b.h};
        SDL_RenderCopy(renderer_, tint_.get(), &from, &to);
    }
}

void FrameDrawer::draw(const PaintedFrame& frame) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const PixelRect& v = frame.view.viewport();
    const SDL_Rect clip{static_cast<int>(std::lround(v.x)), static_cast<int>(std::lround(v.y)),
                        static_cast<int>(std::lround(v.w)), static_cast<int>(std::lround(v.h))};
    // Opaque, so not blended: a blended fill costs SDL's software renderer a
    // multiply per pixel of the whole view.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, frame.background.r, frame.background.g, frame.background.b, 255);
    SDL_RenderFillRect(renderer_, &clip);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RenderSetClipRect(renderer_, &clip);

    vertices_.resize(frame.vertices.size());
    for (std::size_t i = 0; i < frame.vertices.size(); ++i) {
        const DrawVertex& d = frame.vertices[i];
        vertices_[i] = SDL_Vertex{{d.position.x, d.position.y}, {d.color.r, d.color.g, d.color.b, d.color.a}, {0, 0}};
    }
    // A masked command is cut at its mask's window, inside the view. (SDL
    // takes an empty clip rectangle for none: such a command is left out.)
    std::optional<PixelRect> current;
    SDL_Rect cut = clip;
    for (const DrawCommand& c : frame.commands) {
        if (current != c.clip) {
            current = c.clip;
            cut = c.clip ? inside(clip, *c.clip) : clip;
            if (cut.w > 0 && cut.h > 0) SDL_RenderSetClipRect(renderer_, &cut);
        }
        if (cut.w <= 0 || cut.h <= 0) continue;
        if (c.kind == DrawCommand::Kind::Text) {
            text_.draw(frame.texts[c.first]);
        } else if (c.count >= 3 && software_) {
            fill_triangles_as_boxes(c.first, c.count, frame, cut);
        } else if (c.count >= 3) {
            draw_triangles(c.first, c.count, frame);
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    text_.end_frame();
}

}  // namespace korvalin::sdl
