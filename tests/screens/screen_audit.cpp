#include "screens/screen_audit.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "platform/media/controls.h"

namespace korvalin::test {

namespace {

// A piece at least this opaque hides what lies under it; a fainter one (a
// glow, a shade) only tints it, and counts in the contrast.
constexpr std::uint8_t kOpaque = 128;
// Texts fainter than this are decoration, not something to read.
constexpr std::uint8_t kReadable = 64;
// Grid of points a control is looked at through.
constexpr int kControlColumns = 7, kControlRows = 5;
// Half a pixel either way is rounding, not an overflow.
constexpr float kSlack = 1;

bool inside(const PixelRect& r, Vec2 p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; }

bool inside_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    const auto side = [](Vec2 p1, Vec2 p2, Vec2 p3) {
        return (p1.x - p3.x) * (p2.y - p3.y) - (p2.x - p3.x) * (p1.y - p3.y);
    };
    const float d1 = side(p, a, b), d2 = side(p, b, c), d3 = side(p, c, a);
    const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

bool within(const GameObject* o, const GameObject& ancestor) {
    for (; o; o = o->parent())
        if (o == &ancestor) return true;
    return false;
}

bool is_control(const GameObject& o) { return o.get<Button>() || o.get<Slider>() || o.get<InputField>(); }

struct Rgb {
    double r, g, b;
};

Rgb over(Rgb under, Color c) {
    const double a = c.a / 255.0;
    return {under.r * (1 - a) + c.r * a, under.g * (1 - a) + c.g * a, under.b * (1 - a) + c.b * a};
}

// WCAG 2 relative luminance and contrast ratio.
double luminance(Rgb c) {
    const auto lin = [](double v) {
        v /= 255;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double contrast(Rgb a, Rgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string hex(Rgb c) {
    const auto v = [](double x) { return static_cast<int>(std::lround(std::clamp(x, 0.0, 255.0))); };
    return fmt::format("#{:02x}{:02x}{:02x}", v(c.r), v(c.g), v(c.b));
}

std::string quoted_text(const std::string& t) {
    std::string s = t.size() > 40 ? t.substr(0, 37) + "..." : t;
    std::replace(s.begin(), s.end(), '\n', ' ');
    return "\"" + s + "\"";
}

PixelRect meet(const PixelRect& a, const PixelRect& b) {
    const float x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    const float r = std::min(a.x + a.w, b.x + b.w), d = std::min(a.y + a.h, b.y + b.h);
    return {x, y, std::max(0.0f, r - x), std::max(0.0f, d - y)};
}

// The frame as the audit reads it: each piece with its object, its bounds and,
// for a text, where its glyphs lie.
class PaintList {
public:
    struct Piece {
        const PaintedPiece* painted;
        const GameObject* object;
        PixelRect bounds;
        std::vector<Vec2> glyphs;  // texts only
        const TextDraw* text = nullptr;
    };

    PaintList(const World& world, const PaintedFrame& frame) : frame_(frame) {
        for (const PaintedPiece& p : frame.pieces) {
            Piece piece{&p, world.get(p.object), {}, {}, nullptr};
            if (!p.is_text) {
                float lo_x = 1e9f, lo_y = 1e9f, hi_x = -1e9f, hi_y = -1e9f;
                for (std::size_t v = p.first; v < p.first + p.count; ++v) {
                    const Vec2 q = frame.vertices[v].position;
                    lo_x = std::min(lo_x, q.x), hi_x = std::max(hi_x, q.x);
                    lo_y = std::min(lo_y, q.y), hi_y = std::max(hi_y, q.y);
                }
                piece.bounds = {lo_x, lo_y, hi_x - lo_x, hi_y - lo_y};
            } else {
                piece.text = &frame.texts[p.first];
            }
            pieces_.push_back(std::move(piece));
        }
    }

    std::vector<Piece>& pieces() { return pieces_; }

    // The colour the piece draws at the point, if it draws there.
    std::optional<Color> colour_at(std::size_t i, Vec2 pt) const {
        const Piece& piece = pieces_[i];
        if (!inside(piece.bounds, pt) || !piece.object) return std::nullopt;
        if (piece.painted->clip && !inside(*piece.painted->clip, pt)) return std::nullopt;
        if (piece.text) return piece.text->color;  // its ink's box
        std::optional<Color> found;
        for (std::size_t v = piece.painted->first; v + 2 < piece.painted->first + piece.painted->count; v += 3) {
            const auto& a = frame_.vertices[v];
            if (inside_triangle(pt, a.position, frame_.vertices[v + 1].position, frame_.vertices[v + 2].position))
                found = a.color;  // the later triangle (an outline) lies over the earlier (the fill)
        }
        return found;
    }

    // The topmost piece drawn after `after` that hides the point, leaving out
    // what `own` and its descendants draw.
    std::optional<std::size_t> top_cover(Vec2 pt, std::size_t after, const GameObject* own) const {
        for (std::size_t i = pieces_.size(); i-- > after;) {
            if (own && within(pieces_[i].object, *own)) continue;
            if (auto c = colour_at(i, pt); c && c->a >= kOpaque) return i;
        }
        return std::nullopt;
    }

    // What is seen at the point from the pieces before `end`, over the background.
    Rgb backdrop(Vec2 pt, std::size_t end) const {
        Rgb seen{static_cast<double>(frame_.background.r), static_cast<double>(frame_.background.g),
                 static_cast<double>(frame_.background.b)};
        for (std::size_t i = 0; i < end; ++i) {
            if (pieces_[i].text) continue;  // glyphs fill only part of their box
            if (auto c = colour_at(i, pt)) seen = over(seen, *c);
        }
        return seen;
    }

    // The faint pieces after `after` (not `own`'s) laid over a colour seen at the point.
    Rgb tinted(Rgb seen, Vec2 pt, std::size_t after, const GameObject& own) const {
        for (std::size_t i = after + 1; i < pieces_.size(); ++i) {
            if (pieces_[i].text || within(pieces_[i].object, own)) continue;
            if (auto c = colour_at(i, pt); c && c->a < kOpaque) seen = over(seen, *c);
        }
        return seen;
    }

private:
    const PaintedFrame& frame_;
    std::vector<Piece> pieces_;
};

// The objects in hierarchy order: roots as created, each parent before its children.
std::unordered_map<const GameObject*, std::size_t> hierarchy_order(const World& world) {
    std::unordered_map<const GameObject*, std::size_t> order;
    std::vector<const GameObject*> stack;
    const auto roots = world.roots();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) stack.push_back(*it);
    while (!stack.empty()) {
        const GameObject* o = stack.back();
        stack.pop_back();
        order.emplace(o, order.size());
        const auto& children = o->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (const GameObject* c = it->get()) stack.push_back(c);
    }
    return order;
}

std::string reach_text(const InputRouter::Reach& r) {
    switch (r.kind) {
        case InputRouter::Reach::Kind::Nothing: return "nothing";
        case InputRouter::Reach::Kind::Control: return object_path(*r.object);
        case InputRouter::Reach::Kind::TapArea: return "the world's tap area " + object_path(*r.object);
        case InputRouter::Reach::Kind::Blocked: return object_path(*r.object) + " (which takes no tap)";
    }
    return "nothing";
}

std::string edge_cut(const PixelRect& ink, const PixelRect& screen) {
    std::vector<std::string> edges;
    if (ink.x < screen.x - kSlack) edges.push_back("left");
    if (ink.x + ink.w > screen.x + screen.w + kSlack) edges.push_back("right");
    if (ink.y < screen.y - kSlack) edges.push_back("top");
    if (ink.y + ink.h > screen.y + screen.h + kSlack) edges.push_back("bottom");
    std::string out;
    for (const auto& e : edges) out += (out.empty() ? "" : " and ") + e;
    return out;
}

}  // namespace

std::string object_path(const GameObject& o) {
    std::string path = o.name();
    for (const GameObject* p = o.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

const ScreenAudit::Ink* ScreenAudit::ink(const TextDraw& t) {
    auto key = std::make_tuple(t.text, t.pixel_size, t.bold, sdl::run_wrap(t), static_cast<int>(t.align));
    auto it = inks_.find(key);
    if (it == inks_.end()) {
        std::optional<Ink> made;
        if (auto m = metrics_.measure(t)) {
            Ink ink{{m->ink.x - t.anchor.x, m->ink.y - t.anchor.y, m->ink.w, m->ink.h}, {}};
            for (Vec2 g : m->glyph_points) ink.samples.push_back({g.x - t.anchor.x, g.y - t.anchor.y});
            made = std::move(ink);
        }
        it = inks_.emplace(std::move(key), std::move(made)).first;
    }
    return it->second ? &*it->second : nullptr;
}

std::vector<Finding> ScreenAudit::audit(const World& world, const PaintedFrame& frame, const InputRouter& router,
                                        const std::string& screen, const Opened& opened) {
    std::vector<Finding> out;
    const auto add = [&](const GameObject& o, std::string problem) {
        out.push_back({screen, object_path(o), std::move(problem)});
    };
    PaintList list(world, frame);
    auto& pieces = list.pieces();
    const PixelRect view = frame.view.viewport();
    const auto order = hierarchy_order(world);
    // Whether `cover` hiding `o` hides something new under something older.
    const auto buried = [&](const GameObject* cover, const GameObject& o) -> std::string {
        if (!cover) return {};
        if (opened) return opened(o) && !opened(*cover) ? ", which was there before it opened" : "";
        const auto ia = order.find(cover), ib = order.find(&o);
        return ia != order.end() && ib != order.end() && ia->second < ib->second ? ", which comes before it" : "";
    };

    for (auto& piece : pieces) {
        if (!piece.text) continue;
        const TextDraw& t = *piece.text;
        const Ink* k = std::abs(t.angle) < 0.5f ? ink(t) : nullptr;
        if (!k) {
            piece.bounds = {};  // a turned text is not measured; it hides nothing here
            continue;
        }
        piece.bounds = {t.anchor.x + k->rect.x, t.anchor.y + k->rect.y, k->rect.w, k->rect.h};
        for (Vec2 s : k->samples) piece.glyphs.push_back({t.anchor.x + s.x, t.anchor.y + s.y});
    }

    std::unordered_map<std::uint32_t, const PaintedBox*> boxes;
    for (const PaintedBox& b : frame.boxes) boxes[b.object.index] = &b;
    // Whether a veil lies over the point: a faint piece drawn after `after`
    // (not `own`'s) by an object whose rectangle takes the presses on the
    // whole screen, as laid over it behind a panel. What lies behind it is
    // out of use while the panel is open, and looks it.
    const auto under_veil = [&](Vec2 pt, std::size_t after, const GameObject& own) {
        for (std::size_t i = after + 1; i < pieces.size(); ++i) {
            const GameObject* cover = pieces[i].object;
            const auto box = cover ? boxes.find(cover->id().index) : boxes.end();
            if (box == boxes.end() || world.get(box->second->object) != cover) continue;
            const PixelRect& r = box->second->rect;
            if (r.x > view.x + kSlack || r.y > view.y + kSlack || r.x + r.w < view.x + view.w - kSlack ||
                r.y + r.h < view.y + view.h - kSlack)
                continue;
            if (within(cover, own) || is_control(*cover) || pieces[i].text) continue;
            if (auto c = list.colour_at(i, pt); c && c->a < kOpaque) return true;
        }
        return false;
    };

    // What a drag area on the screen moves: the objects its calls go to.
    std::vector<const GameObject*> dragged;
    world.for_each([&](const GameObject& g) {
        if (const auto* drag = g.get<DragArea>(); drag && g.active_in_hierarchy())
            for (const Binding& call : drag->onDrag)
                if (const GameObject* t = call.target.get()) dragged.push_back(t);
    });
    const auto scrolled = [&](const GameObject& c) {
        return std::any_of(dragged.begin(), dragged.end(), [&](const GameObject* t) { return within(&c, *t); });
    };
    // A control laid faintly over the whole of another, taking its taps: a
    // guide's frame round what it asks the player to tap, which stands in
    // for it.
    const auto framed_by = [&](const GameObject& c, const PixelRect& rect, const GameObject* frame_object,
                               Vec2 centre) {
        if (!frame_object || !is_control(*frame_object)) return false;
        const auto box = boxes.find(frame_object->id().index);
        if (box == boxes.end() || world.get(box->second->object) != frame_object) return false;
        const PixelRect& f = box->second->rect;
        if (f.x > rect.x + kSlack || f.y > rect.y + kSlack || f.x + f.w < rect.x + rect.w - kSlack ||
            f.y + f.h < rect.y + rect.h - kSlack)
            return false;
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i].object == frame_object && !pieces[i].text)
                if (auto col = list.colour_at(i, centre); col && col->a >= kOpaque) return false;
        return &c != frame_object;
    };

    // Controls.
    for (const PaintedBox& b : frame.boxes) {
        const GameObject* o = world.get(b.object);
        if (!o || !is_control(*o)) continue;
        const PixelRect seen = meet(meet(b.rect, view), b.clip ? *b.clip : view);
        if (seen.w <= 0 || seen.h <= 0) continue;  // off the screen, or scrolled out of its mask's window
        bool drawn = false, shows = false;
        std::optional<std::size_t> hidden_by;
        for (int row = 0; row < kControlRows; ++row)
            for (int col = 0; col < kControlColumns; ++col) {
                const Vec2 pt{seen.x + seen.w * (col + 0.5f) / kControlColumns,
                              seen.y + seen.h * (row + 0.5f) / kControlRows};
                const auto top = list.top_cover(pt, 0, nullptr);
                if (!top) continue;
                if (within(pieces[*top].object, *o)) {
                    shows = true;
                    continue;
                }
                // Does the control itself draw here, under what is on top?
                for (std::size_t i = 0; i < *top; ++i)
                    if (within(pieces[i].object, *o) && list.colour_at(i, pt)) {
                        drawn = true;
                        if (!hidden_by) hidden_by = *top;
                    }
            }
        if (!shows) {
            if (drawn && hidden_by)
                if (auto why = buried(pieces[*hidden_by].object, *o); !why.empty())
                    add(*o, fmt::format("hidden under {}{}", object_path(*pieces[*hidden_by].object), why));
            continue;
        }
        const Vec2 centre{b.rect.x + b.rect.w / 2, b.rect.y + b.rect.h / 2};
        if (!inside(view, centre)) {
            // Content a drag scrolls (the level map) has rows half out at
            // the screen's edge, as a masked list has at its window's.
            if (!scrolled(*o)) add(*o, "its centre is off the screen");
            continue;
        }
        if (b.clip && !inside(*b.clip, centre)) continue;  // a row half scrolled out of its list
        const auto top = list.top_cover(centre, 0, nullptr);
        const auto reach = router.reach(ScreenAudit::to_reference(frame, centre));
        const bool covered = top && !within(pieces[*top].object, *o);
        // A veil laid over the screen behind a panel (faint, drawn over the
        // control, with a rectangle that takes the taps) shows the control
        // as out of reach: so it is, whatever of the panel lies over it too.
        bool veiled = false;
        if (reach.object != o) {
            std::size_t last_own = 0;
            for (std::size_t i = 0; i < pieces.size(); ++i)
                if (within(pieces[i].object, *o) && list.colour_at(i, centre)) last_own = i;
            veiled = under_veil(centre, last_own, *o);
        }
        if (veiled || (reach.kind == InputRouter::Reach::Kind::Control && framed_by(*o, b.rect, reach.object, centre)))
            continue;
        if (reach.object != o) {
            add(*o,
                fmt::format("a tap at its centre ({:.0f}, {:.0f}) reaches {}{}", centre.x, centre.y, reach_text(reach),
                            covered ? ", and " + object_path(*pieces[*top].object) + " is drawn over it there" : ""));
        } else if (covered) {
            add(*o, fmt::format("{} is drawn over its centre ({:.0f}, {:.0f})", object_path(*pieces[*top].object),
                                centre.x, centre.y));
        }
    }

    // Texts.
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto& piece = pieces[i];
        if (!piece.text || !piece.object || piece.glyphs.empty() || piece.text->color.a < kReadable) continue;
        const TextDraw& t = *piece.text;
        const GameObject& o = *piece.object;
        const PixelRect shown = piece.painted->clip ? *piece.painted->clip : view;
        const PixelRect in_view = meet(piece.bounds, shown);
        if (in_view.w <= 0 || in_view.h <= 0) continue;  // not on the screen at all
        const std::string what = quoted_text(t.text);

        const GameObject* own_control = nullptr;
        for (const GameObject* p = &o; p && !own_control; p = p->parent())
            if (is_control(*p)) own_control = p;
        std::vector<Vec2> visible;
        std::map<std::size_t, int> covers;  // what covers a part of it that should show
        std::size_t under_new = 0;          // glyph points under a panel a tap has just opened over it
        std::optional<Color> shadow;        // a copy of the same text drawn under it
        bool is_shadow = false;             // it is that copy
        for (Vec2 g : piece.glyphs) {
            if (!inside(shown, g) || !inside(view, g)) continue;
            const auto top = list.top_cover(g, i + 1, &o);
            if (!top) {
                visible.push_back(g);
                continue;
            }
            const GameObject* cover = pieces[*top].object;
            // The control the text belongs to may draw over it: an icon
            // crossed out (sound off) is one drawing.
            if (own_control && within(cover, *own_control)) {
                visible.push_back(g);
                continue;
            }
            if (opened && opened(*cover) && !opened(o)) {
                ++under_new;  // a panel opened over the screen covers what was there: so it should
                continue;
            }
            // Allowance: a drop shadow is a copy of the text drawn a little
            // beside it and under it; the text covering it is the design.
            if (pieces[*top].text && pieces[*top].text->text == t.text) {
                is_shadow = true;
                continue;
            }
            ++covers[*top];
        }
        for (std::size_t j = 0; j < i && !shadow; ++j)
            if (pieces[j].text && pieces[j].text->text == t.text && pieces[j].object != &o &&
                std::abs(pieces[j].text->anchor.x - t.anchor.x) < 6 &&
                std::abs(pieces[j].text->anchor.y - t.anchor.y) < 6)
                shadow = pieces[j].text->color;
        if (is_shadow) continue;  // decoration, not read
        // Behind an open panel's veil: not to be read or tapped until it closes.
        const auto veiled_points = std::count_if(visible.begin(), visible.end(),
                                                 [&](Vec2 g) { return under_veil(g, i, o); });
        const bool behind_veil = !visible.empty() && veiled_points * 2 > static_cast<std::ptrdiff_t>(visible.size());
        const auto main_cover = std::max_element(covers.begin(), covers.end(),
                                                 [](const auto& a, const auto& b) { return a.second < b.second; });
        if (visible.empty()) {
            if (main_cover != covers.end())
                if (auto why = buried(pieces[main_cover->first].object, o); !why.empty())
                    add(o, fmt::format("the text {} is hidden under {}{}", what,
                                       object_path(*pieces[main_cover->first].object), why));
            continue;
        }
        if (main_cover != covers.end() && !behind_veil) {
            int covered = 0;
            for (const auto& [_, n] : covers) covered += n;
            add(o, fmt::format("the text {} is partly covered by {} ({} of {} points of its glyphs)", what,
                               object_path(*pieces[main_cover->first].object), covered,
                               covered + static_cast<int>(visible.size())));
        }

        // Its box (its own rectangle, else that of the card or button it is
        // on), and the screen.
        const PaintedBox* own_box = nullptr;
        for (const GameObject* p = &o; p && !own_box; p = p->parent())
            if (auto b = boxes.find(p->id().index); b != boxes.end() && world.get(b->second->object) == p)
                own_box = b->second;
        if (own_box) {
            const PixelRect& box = own_box->rect;
            const PixelRect& ink = piece.bounds;
            const GameObject* holder = world.get(own_box->object);
            const std::string whose = holder == &o ? "its box" : "the box of " + object_path(*holder);
            if (ink.w > box.w + kSlack || ink.h > box.h + kSlack)
                add(o, fmt::format("the text {} at {} px is {:.0f} x {:.0f} px, larger than {} ({:.0f} x {:.0f})", what,
                                   t.pixel_size, ink.w, ink.h, whose, box.w, box.h));
            else if (auto edges = edge_cut(ink, box); !edges.empty())
                add(o, fmt::format("the text {} runs out of {} at the {}", what, whose, edges));
        }
        if (auto edges = edge_cut(piece.bounds, view); !edges.empty())
            add(o, fmt::format("the text {} is cut by the screen's {} edge", what, edges));

        // Contrast: the median over its visible glyph points.
        std::vector<std::pair<double, Rgb>> ratios;
        for (Vec2 g : visible) {
            const Rgb behind = list.backdrop(g, i);
            const Rgb fore = list.tinted(over(behind, t.color), g, i, o);
            const Rgb back = list.tinted(behind, g, i, o);
            ratios.push_back({contrast(fore, back), back});
        }
        std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2), ratios.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        auto [ratio, behind] = ratios[ratios.size() / 2];
        // A text with a drop shadow reads by its edge against the shadow.
        if (shadow) ratio = std::max(ratio, contrast(over(behind, t.color), over(behind, *shadow)));
        const bool large = t.pixel_size >= (t.bold ? kLargeBoldTextPixels : kLargeTextPixels);
        const double needed = large ? kLargeTextContrast : kSmallTextContrast;
        if (ratio < needed && !behind_veil)
            add(o, fmt::format("the text {} ({} px{}) has a contrast of {:.1f}:1 against {} behind it, below {:.1f}:1",
                               what, t.pixel_size, t.bold ? " bold" : "", ratio, hex(behind), needed));
    }
    return out;
}

std::vector<std::string> ScreenAudit::audit_under(const World& world, double real_time, const InputRouter& router,
                                                  const std::string& path, const std::string& screen) {
    Painter painter;
    PaintedFrame frame;
    painter.paint(world, Letterbox(1280, 720), real_time, router.state(), frame);
    std::vector<std::string> out;
    for (const Finding& f : audit(world, frame, router, screen))
        if (f.object.rfind(path, 0) == 0) out.push_back(f.line());
    return out;
}

}  // namespace korvalin::test
