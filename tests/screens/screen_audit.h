#pragma once
// What the player sees and where a tap lands, checked on one painted frame:
// the painter's paint list (which object drew which triangles and texts, in
// drawing order), the game's fonts for the size of every text as drawn, and
// the input router for what a tap reaches.
//
// The checks:
// - A control (button, slider, input field) that shows anywhere is the
//   topmost thing drawn at the centre of its rectangle, and a tap there
//   reaches it.
// - What a tap has just opened is not hidden under what was there before
//   (on a scene's first screen: under what comes before it in the hierarchy).
// - A text's ink fits its box (its UiRect), and the screen.
// - A text is not partly covered by anything drawn after it.
// - A text stands out from what is drawn behind it (kSmallTextContrast,
//   kLargeTextContrast).
// Not faults: what lies behind an open panel's veil (a faint piece whose
// rectangle takes the presses on the whole screen) is out of use; a control
// a drag scrolls may stand half out at the screen's edge; a guide's faint
// frame laid over a whole control takes its tap for it; a control may draw
// over its own label (a note crossed out); a drop shadow under its text.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/sdl/input_router.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/text_run.h"

namespace korvalin::test {

// WCAG 2 level AA: 4.5:1 for ordinary text, 3:1 for large text (24 px, or
// 18.66 px bold: 18 pt and 14 pt at 96 dpi). The 1280 x 720 view is about
// the size a phone shows it at arm's length, so its pixels are read as the
// guideline's CSS pixels.
inline constexpr double kSmallTextContrast = 4.5;
inline constexpr double kLargeTextContrast = 3.0;
inline constexpr int kLargeTextPixels = 24;
inline constexpr int kLargeBoldTextPixels = 19;

struct Finding {
    std::string screen;  // the scene and how it was reached
    std::string object;  // the object's path
    std::string problem;
    std::string line() const { return screen + ": " + object + ": " + problem; }
};

// "Root/Child/Object".
std::string object_path(const GameObject& o);

class ScreenAudit {
public:
    explicit ScreenAudit(sdl::TextMetrics& metrics) : metrics_(metrics) {}

    // `opened`: the objects a step has just brought on the screen (a panel a
    // tap opened); what was there before must not hide them. Without it (a
    // scene's first screen), what comes before an object in the hierarchy
    // must not hide it.
    using Opened = std::function<bool(const GameObject&)>;
    std::vector<Finding> audit(const World& world, const PaintedFrame& frame, const InputRouter& router,
                               const std::string& screen, const Opened& opened = {});

    // The findings on the objects under `path` in the world as painted now
    // in a 1280 x 720 window (the rest of the screen audited elsewhere).
    std::vector<std::string> audit_under(const World& world, double real_time, const InputRouter& router,
                                         const std::string& path, const std::string& screen);

    // The window pixel as the input router's reference point.
    static Vec2 to_reference(const PaintedFrame& frame, Vec2 pixel) { return frame.view.to_reference(pixel); }

private:
    struct Ink {
        PixelRect rect;             // relative to the anchor
        std::vector<Vec2> samples;  // points on the glyphs, relative to the anchor
    };
    sdl::TextMetrics& metrics_;
    std::map<std::tuple<std::string, int, bool, int, int>, std::optional<Ink>> inks_;

    const Ink* ink(const TextDraw& text);
};

}  // namespace korvalin::test
