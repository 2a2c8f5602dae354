/*
 * Draws text by rendering each run once to a white texture and reusing it. draw() asks run() for
 * the texture, which comes from the cache or from render_run(), then tints and places it. The
 * frame counter links the two halves: run() stamps entries with it, and end_frame() advances it
 * and drops stale ones, so end_frame() belongs once after each frame's draws.
 */
#include "platform/sdl/text_renderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace korvalin::sdl {

namespace {
constexpr std::uint64_t kKeepFrames = 60;
}  // namespace

TextRenderer::TextRenderer(SDL_Renderer* renderer, Log& log) : renderer_(renderer), fonts_(log) {}

const TextRenderer::Run* TextRenderer::run(const TextDraw& t) {
    // Colour, anchor and angle stay out of the key because draw() applies them, so a text that
    // fades or turns keeps its texture. The size is clamped first, so sizes 400 and 500 share one
    // entry.
    Key key{t.text, FontShelf::drawn_size(t.pixel_size), t.bold, run_wrap(t), static_cast<int>(t.align)};
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.last_used = frame_;
        return &it->second;
    }
    SurfaceHandle surface = render_run(fonts_, t);
    if (!surface) return nullptr;
    TextureHandle texture(SDL_CreateTextureFromSurface(renderer_, surface.get()));
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    Run r{std::move(texture), surface->w, surface->h, frame_};
    return &cache_.insert_or_assign(std::move(key), std::move(r)).first->second;
}

void TextRenderer::draw(const TextDraw& t) {
    const Run* r = run(t);
    if (!r) return;
    SDL_SetTextureColorMod(r->texture.get(), t.color.r, t.color.g, t.color.b);
    SDL_SetTextureAlphaMod(r->texture.get(), t.color.a);
    const float w = static_cast<float>(r->width), h = static_cast<float>(r->height);
    // The anchor is the left end, the middle or the right end of the text's middle line.
    const float left = t.align == TextAlign::Left ? 0 : t.align == TextAlign::Right ? w : w / 2;
    SDL_FRect dst{t.anchor.x - left, t.anchor.y - h / 2, w, h};
    SDL_FPoint pivot{left, h / 2};
    SDL_RenderCopyExF(renderer_, r->texture.get(), nullptr, &dst, t.angle, &pivot, SDL_FLIP_NONE);
}

void TextRenderer::end_frame() {
    ++frame_;
    // A run last drawn at frame 100 survives while the counter is at most 160 and goes at 161.
    std::erase_if(cache_, [this](const auto& entry) { return frame_ - entry.second.last_used > kKeepFrames; });
}

}  // namespace korvalin::sdl
