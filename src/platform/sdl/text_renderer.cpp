/*
 * Draws text by way of two caches: open fonts by size and weight, and finished textures by
 * everything that shapes the pixels. A draw looks up its texture, renders it on a miss, then
 * applies colour, position and angle, which are therefore not part of the key. The frame counter
 * links drawing to clean-up: a lookup stamps the run with it, and end_frame advances it and drops
 * runs with old stamps, so end_frame must be called once per frame.
 */
#include "platform/sdl/text_renderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace korvalin::sdl {

namespace {
constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr std::uint64_t kKeepFrames = 60;
constexpr int kMaxPixelSize = 400;
}  // namespace

TextRenderer::TextRenderer(SDL_Renderer* renderer, Log& log) : renderer_(renderer), log_(log) {}

TTF_Font* TextRenderer::font(int size, bool bold) {
    const auto key = std::make_pair(size, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    FontHandle f(TTF_OpenFont(bold ? kBoldFont : kRegularFont, size));
    if (!f) {
        // Only the first failure is logged, but a failed open is not cached, so each later request
        // tries the file again.
        if (!font_missing_logged_)
            log_.warning(fmt::format("text: cannot open the font {} ({}); texts are not drawn",
                                     bold ? kBoldFont : kRegularFont, TTF_GetError()));
        font_missing_logged_ = true;
        return nullptr;
    }
    TTF_Font* raw = f.get();
    fonts_.emplace(key, std::move(f));
    return raw;
}

const TextRenderer::Run* TextRenderer::run(const TextDraw& t) {
    // The clamped size goes into the key, so requests for 500 and 400 pixels share one texture.
    const int size = std::clamp(t.pixel_size, 2, kMaxPixelSize);
    const bool wrapped = t.wrap_width > 0 || t.text.find('\n') != std::string::npos;
    const int wrap = wrapped ? std::max(1, static_cast<int>(std::lround(t.wrap_width))) : 0;
    Key key{t.text, size, t.bold, wrap, static_cast<int>(t.align)};
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.last_used = frame_;
        return &it->second;
    }
    TTF_Font* f = font(size, t.bold);
    if (!f) return nullptr;
    // Colour modulation multiplies the texture's channels, so white pixels come out as exactly the
    // colour asked for.
    const SDL_Color white{255, 255, 255, 255};
    SurfaceHandle surface;
    if (wrapped) {
        TTF_SetFontWrappedAlign(f, t.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                   : t.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                 : TTF_WRAPPED_ALIGN_CENTER);
        // A wrap width of 0 breaks lines only at line breaks.
        surface.reset(TTF_RenderUTF8_Blended_Wrapped(f, t.text.c_str(), white,
                                                     t.wrap_width > 0 ? static_cast<Uint32>(wrap) : 0));
    } else {
        surface.reset(TTF_RenderUTF8_Blended(f, t.text.c_str(), white));
    }
    if (!surface) return nullptr;
    TextureHandle texture(SDL_CreateTextureFromSurface(renderer_, surface.get()));
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    Run r{std::move(texture), surface->w, surface->h, frame_};
    // A map's entries do not move when others are added, so the pointer holds until end_frame
    // erases the run.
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
    // For right-aligned text 200 wide anchored at x = 500, left is 200 and the rectangle starts at
    // 300. The pivot is relative to the rectangle, so (200, h / 2) lands on the anchor again and
    // the text turns about it.
    SDL_FRect dst{t.anchor.x - left, t.anchor.y - h / 2, w, h};
    SDL_FPoint pivot{left, h / 2};
    SDL_RenderCopyExF(renderer_, r->texture.get(), nullptr, &dst, t.angle, &pivot, SDL_FLIP_NONE);
}

void TextRenderer::end_frame() {
    ++frame_;
    // A run last drawn in frame 10 is kept while the counter reads 70 and freed when it reaches
    // 71.
    std::erase_if(cache_, [this](const auto& entry) { return frame_ - entry.second.last_used > kKeepFrames; });
}

}  // namespace korvalin::sdl
