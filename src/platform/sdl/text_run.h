#pragma once
// The game's fonts (DejaVu through SDL2_ttf) and a text run rendered as the
// window draws it. The window's text renderer and the screen audit's
// measurements share them, so a measured run is the run the player sees.
#include <SDL_ttf.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/sdl_handles.h"

namespace korvalin::sdl {

class FontShelf {
public:
    explicit FontShelf(Log& log) : log_(log) {}
    // The font at a pixel size (kept within what the renderer draws); none,
    // with one warning, when the font file cannot be opened.
    TTF_Font* font(int size, bool bold);
    static int drawn_size(int pixel_size);

private:
    Log& log_;
    std::map<std::pair<int, bool>, FontHandle> fonts_;
    bool missing_logged_ = false;
};

// The run as a white surface with the text in its alpha, wrapped and aligned
// as the text asks; none when it cannot be rendered.
SurfaceHandle render_run(FontShelf& fonts, const TextDraw& text);
// The wrap width in whole pixels the run is rendered with (0: not wrapped).
int run_wrap(const TextDraw& text);

// Where the ink of a text lies, in window pixels (an unturned run).
struct TextInk {
    PixelRect run;                   // the rendered run's rectangle, as the window places it
    PixelRect ink;                   // the part of it the glyphs cover
    std::vector<Vec2> glyph_points;  // up to kGlyphPoints points on the glyphs, spread over them
    static constexpr std::size_t kGlyphPoints = 256;
};

// Measures runs with the game's fonts, with SDL_ttf opened for it.
class TextMetrics {
public:
    explicit TextMetrics(Log& log) : fonts_(log) {}

    bool ready() const { return ttf_.ready; }
    std::optional<TextInk> measure(const TextDraw& text);

private:
    // SDL_ttf counts its openings; it closes after the fonts (declared first).
    struct TtfLibrary {
        bool ready = TTF_Init() == 0;
        TtfLibrary() = default;
        TtfLibrary(const TtfLibrary&) = delete;
        TtfLibrary& operator=(const TtfLibrary&) = delete;
        ~TtfLibrary() {
            if (ready) TTF_Quit();
        }
    } ttf_;
    FontShelf fonts_;
};

}  // namespace korvalin::sdl
