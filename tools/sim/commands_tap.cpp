// tap: a player's tap through the window's input router, at the centre of
// what an object draws or at a point of the 1280 x 720 view.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/core/engine.h"
#include "platform/media/controls.h"
#include "platform/sdl/input_router.h"
#include "platform/sdl/painter.h"
#include "sim/commands.h"
#include "sim/script_error.h"
#include "sim/session.h"
#include "sim/values.h"

namespace korvalin::sim {

namespace {

// Walks up the parents and puts each name in front, so Turm2 under TurmGegner gives
// TurmGegner/Turm2.
std::string path_of(const GameObject& o) {
    std::string path = o.name();
    for (const GameObject* p = o.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

// The centre of the object's rectangle as drawn (a canvas object's UiRect,
// a world tap area, else what it draws itself), in window pixels; none when
// it is not drawn.
std::optional<Vec2> drawn_centre(const GameObject& o, const PaintedFrame& frame, const WorldView& camera,
                                 const Letterbox& view) {
    // A painted box wins over the other two ways; one at x 100 with width 40 has its centre at x
    // 120.
    for (const PaintedBox& b : frame.boxes)
        if (b.object == o.id()) return Vec2{b.rect.x + b.rect.w / 2, b.rect.y + b.rect.h / 2};
    // The area lies at an offset from the object's world position, so the camera turns it into
    // reference units first and the letterbox then into pixels. It needs no painted piece, which
    // is why the object's activity is checked here.
    if (const auto* area = o.get<TapArea>(); area && o.active_in_hierarchy())
        return view.to_pixels(camera.to_reference(o.position().xy() + area->offset));
    float lo_x = 0, lo_y = 0, hi_x = 0, hi_y = 0;
    bool any = false;
    for (const PaintedPiece& p : frame.pieces) {
        // Text pieces are left out, so an object that draws only text and has neither box nor tap
        // area counts as not drawn.
        if (p.object != o.id() || p.is_text) continue;
        for (std::size_t v = p.first; v < p.first + p.count; ++v) {
            const Vec2 q = frame.vertices[v].position;
            // The first vertex sets both bounds; starting from the zeros would stretch the
            // rectangle to the view's corner.
            lo_x = any ? std::min(lo_x, q.x) : q.x, hi_x = any ? std::max(hi_x, q.x) : q.x;
            lo_y = any ? std::min(lo_y, q.y) : q.y, hi_y = any ? std::max(hi_y, q.y) : q.y;
            any = true;
        }
    }
    if (!any) return std::nullopt;
    return Vec2{(lo_x + hi_x) / 2, (lo_y + hi_y) / 2};
}

std::string reached(const InputRouter::Reach& r) {
    switch (r.kind) {
        case InputRouter::Reach::Kind::Control: return path_of(*r.object);
        case InputRouter::Reach::Kind::TapArea: return "the tap area " + path_of(*r.object);
        case InputRouter::Reach::Kind::Blocked: return path_of(*r.object) + ", which takes no tap";
        case InputRouter::Reach::Kind::Nothing: break;
    }
    return "nothing";
}

}  // namespace

void cmd_tap(Session& s, Args& a) {
    // The view has the fixed reference size, so a script's point does not depend on a real window.
    const Letterbox view(static_cast<int>(kReferenceWidth), static_cast<int>(kReferenceHeight));
    Engine& engine = s.engine();
    InputRouter& router = s.router();
    const WorldView camera = camera_view(engine.world(), engine.time().real);
    // Set before the router is asked, so that it and drawn_centre work with the same camera.
    router.set_world_view(camera);

    Vec2 pixel;
    const GameObject* aimed = nullptr;
    const Token& first = a.next("the object, or the x of a point");
    const Token* second = a.peek();
    // A point needs two numbers, the first unquoted: 640 360 is a point, while a lone or quoted
    // 640 names an object.
    const auto x = first.quoted ? std::nullopt : parse_number(first.text);
    if (x && second && parse_number(second->text)) {
        const double y = a.number("the y of the point");
        a.finish();
        // The far edges are outside: x 1279.5 passes, 1280 does not.
        if (*x < 0 || *x >= kReferenceWidth || y < 0 || y >= kReferenceHeight)
            throw ScriptError(fmt::format("the point ({}, {}) is outside the {} x {} view", *x, y, kReferenceWidth,
                                          kReferenceHeight));
        pixel = {static_cast<float>(*x), static_cast<float>(y)};
    } else {
        a.finish();
        GameObject& target = s.object(first);
        aimed = &target;
        Painter painter;
        PaintedFrame frame;
        // Painted afresh, so the centre comes from the objects as they are now.
        painter.paint(engine.world(), view, engine.time().real, router.state(), frame);
        const auto centre = drawn_centre(target, frame, camera, view);
        // An object that is not drawn or is off the screen gives a note, not an error: the command
        // ends without a tap.
        if (!centre) {
            s.note(fmt::format("\"{}\" is not drawn: there is nothing to tap", target.name()));
            return;
        }
        pixel = *centre;
        if (!view.inside(pixel)) {
            s.note(fmt::format("the centre of \"{}\" ({:.0f}, {:.0f}) is off the screen: the tap does nothing",
                               target.name(), pixel.x, pixel.y));
            return;
        }
    }
    const Vec2 point = view.to_reference(pixel);
    // Asked before the press, since the tap itself may change what lies under the point.
    const InputRouter::Reach reach = router.reach(point);
    router.pointer_down(point);
    router.pointer_up(point);
    std::string note = fmt::format("tap at ({:.0f}, {:.0f}) reached {}", pixel.x, pixel.y, reached(reach));
    // Another object may have taken the tap, so the note names both.
    if (aimed && reach.object != aimed) note += fmt::format(", not \"{}\"", aimed->name());
    if (reach.kind == InputRouter::Reach::Kind::Control)
        if (const auto* b = reach.object->get<Button>(); b && !b->interactable) note += " (not interactable)";
    s.note(note);
}

}  // namespace korvalin::sim
