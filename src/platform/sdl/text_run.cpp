/*
 * Turns a text request into a surface of white glyphs and measures where its ink falls. The shelf
 * opens fonts on demand and keeps them, and render_run() picks plain or wrapped rendering.
 * measure() goes through that same function, then scans the pixels' alpha, so its result follows
 * the real glyphs rather than font metrics.
 */
#include "platform/sdl/text_run.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace korvalin::sdl {

namespace {
constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr int kMaxPixelSize = 400;

// A line break alone also counts as wrapped, because the plain SDL_ttf call renders a single line.
bool wrapped(const TextDraw& t) { return t.wrap_width > 0 || t.text.find('\n') != std::string::npos; }
}  // namespace

int FontShelf::drawn_size(int pixel_size) { return std::clamp(pixel_size, 2, kMaxPixelSize); }

// The shelf keeps ownership: the pointer stays valid as long as the shelf does, since nothing
// removes a font from the map. A failed opening is not stored, so the next request tries the file
// again, but only the first failure is logged.
TTF_Font* FontShelf::font(int size, bool bold) {
    const auto key = std::make_pair(size, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
    FontHandle f(TTF_OpenFont(bold ? kBoldFont : kRegularFont, size));
    if (!f) {
        if (!missing_logged_)
            log_.warning(fmt::format("text: cannot open the font {} ({}); texts are not drawn",
                                     bold ? kBoldFont : kRegularFont, TTF_GetError()));
        missing_logged_ = true;
        return nullptr;
    }
    TTF_Font* raw = f.get();
    fonts_.emplace(key, std::move(f));
    return raw;
}

// The floor of 1 keeps a wrapped run apart from an unwrapped one: a width of 0.3 rounds to 0 and
// becomes 1. A text with a line break but no width also gives 1 here, while render_run() passes 0
// to SDL_ttf for it.
int run_wrap(const TextDraw& t) { return wrapped(t) ? std::max(1, static_cast<int>(std::lround(t.wrap_width))) : 0; }

SurfaceHandle render_run(FontShelf& fonts, const TextDraw& t) {
    TTF_Font* f = fonts.font(FontShelf::drawn_size(t.pixel_size), t.bold);
    if (!f) return {};
    const SDL_Color white{255, 255, 255, 255};
    if (!wrapped(t)) return SurfaceHandle(TTF_RenderUTF8_Blended(f, t.text.c_str(), white));
    // The alignment is state of the font, which the shelf shares between runs, so it is set anew
    // before each wrapped rendering.
    TTF_SetFontWrappedAlign(f, t.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : t.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                             : TTF_WRAPPED_ALIGN_CENTER);
    // A wrap width of 0 breaks lines only at line breaks.
    return SurfaceHandle(TTF_RenderUTF8_Blended_Wrapped(f, t.text.c_str(), white,
                                                        t.wrap_width > 0 ? static_cast<Uint32>(run_wrap(t)) : 0));
}

std::optional<TextInk> TextMetrics::measure(const TextDraw& t) {
    if (!ttf_.ready) return std::nullopt;
    SurfaceHandle s = render_run(fonts_, t);
    if (!s) return std::nullopt;
    // In this format each pixel is one 32-bit value with alpha in the top byte, which the scan
    // below relies on.
    SurfaceHandle argb(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) return std::nullopt;
    const float w = static_cast<float>(argb->w), h = static_cast<float>(argb->h);
    // As the window places it: the anchor is the left end, middle or right end of the middle line.
    const float left = t.align == TextAlign::Left ? 0 : t.align == TextAlign::Right ? w : w / 2;
    TextInk out;
    out.run = {t.anchor.x - left, t.anchor.y - h / 2, w, h};
    // The bounds start inside out, so the first inked pixel sets all four; hi_x still at -1
    // afterwards means no ink was found.
    int lo_x = argb->w, hi_x = -1, lo_y = argb->h, hi_y = -1;
    std::vector<Vec2> solid;  // the pixels the glyphs fill (not their antialiased fringe)
    for (int y = 0; y < argb->h; ++y) {
        // Rows are stepped by pitch, in bytes, because a surface row may be padded beyond its
        // pixels.
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            const Uint32 alpha = row[x] >> 24;
            if (alpha < 64) continue;  // antialiasing fringe
            lo_x = std::min(lo_x, x), hi_x = std::max(hi_x, x);
            lo_y = std::min(lo_y, y), hi_y = std::max(hi_y, y);
            // The half pixel moves the point from the pixel's corner to its centre.
            if (alpha >= 192)
                solid.push_back({out.run.x + static_cast<float>(x) + 0.5f, out.run.y + static_cast<float>(y) + 0.5f});
        }
    }
    const std::size_t step = std::max<std::size_t>(1, solid.size() / TextInk::kGlyphPoints);
    for (std::size_t i = step / 2; i < solid.size(); i += step) out.glyph_points.push_back(solid[i]);
    // A text without ink gets an empty rectangle at the run's corner. Otherwise both bounds are
    // inclusive, hence the + 1: columns 3 to 7 are 5 wide.
    if (hi_x < 0) out.ink = {out.run.x, out.run.y, 0, 0};
    else
        out.ink = {out.run.x + static_cast<float>(lo_x), out.run.y + static_cast<float>(lo_y),
                   static_cast<float>(hi_x - lo_x + 1), static_cast<float>(hi_y - lo_y + 1)};
    return out;
}

}  // namespace korvalin::sdl
