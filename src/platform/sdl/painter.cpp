/*
 * Turns a world into a flat list of triangles and texts in drawing order, together with the pixel
 * boxes of its UI rectangles. paint() walks the hierarchy with visit(), which passes a Context of
 * transforms, effects, slider state and clip down from parent to child. draw_object() writes
 * geometry to scratch_ and texts_ and records items that point into them by index; flush_items()
 * sorts the items by depth and copies them to the frame. Canvases of negative order are flushed
 * first, then the world, then the other canvases, so depth is compared only within one such group.
 * controls_, letterbox_ and boxes_ are set only while paint() runs.
 */
#include "platform/sdl/painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/media/animator.h"
#include "platform/media/camera.h"
#include "platform/media/controls.h"
#include "platform/media/line.h"
#include "platform/media/particle_effect.h"
#include "platform/media/shape.h"

namespace korvalin {

namespace {

constexpr float kWorldTextUnit = 0.01f;  // world units per font point
constexpr double kSwayHertz = 0.4;       // a slow back-and-forth: aiming, bobbing
constexpr Color kPressedTint{200, 200, 200, 255};
// A button that takes no tap is drawn grey, never lighter than this, so
// that its white label still reads (4.5:1).
constexpr int kGreyedLightest = 118;
// An empty input field's hint is its text colour, dimmed this far (dark
// ink so dimmed still reads at 4.5:1 on white).
constexpr float kHintOpacity = 0.65f;

Color multiply(Color a, Color b) {
    // The 127 rounds to nearest: 200 times 200 gives 40127 / 255 = 157. Multiplying by 255 leaves
    // a value unchanged.
    auto m = [](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>((x * y + 127) / 255); };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// The colour as a grey of its lightness (the luminance weights on the
// colour's own values).
Color greyed(Color c) {
    // The weights add up to 256, so white stays 255 here and is then capped to 118.
    const int lightness = (c.r * 54 + c.g * 183 + c.b * 19) / 256;
    const auto grey = static_cast<std::uint8_t>(std::min(lightness, kGreyedLightest));
    return {grey, grey, grey, c.a};
}

Color with_alpha(Color c, float factor) {
    // Clamped before the cast, because converting a float outside the byte's range is undefined.
    // An alpha of 255 at 0.65 becomes 165.
    c.a = static_cast<std::uint8_t>(std::clamp(static_cast<float>(c.a) * factor, 0.0f, 255.0f));
    return c;
}

// An object's local space in the coordinates of its space (world or canvas).
Affine local_to_space(const GameObject& o) {
    // Three points fix the transform: where the origin lands, and how far a unit step along x and
    // along y moves from there. Depth is dropped.
    const Vec3 origin = o.to_world({0, 0, 0});
    const Vec3 ex = o.to_world({1, 0, 0}), ey = o.to_world({0, 1, 0});
    return {ex.x - origin.x, ex.y - origin.y, ey.x - origin.x, ey.y - origin.y, origin.x, origin.y};
}

// The square root of the area scale, a mean of both directions: scales of 2 and 8 give 4. A
// mirrored transform gives the same result.
float pixels_per_unit(const Affine& m) { return std::sqrt(std::abs(m.a * m.d - m.b * m.c)); }

// A steady jitter of `amount` units, different for each shaking thing.
Vec2 shake_offset(double t, float amount, std::uint32_t salt) {
    // No random numbers: the same time and salt give the same offset, so two calls within a frame
    // agree. The different rates for x and y keep the motion off a straight line.
    const double phase = salt * 1.618;
    return {amount * static_cast<float>(std::sin(t * 2 * std::numbers::pi * 17 + phase)),
            amount * static_cast<float>(std::sin(t * 2 * std::numbers::pi * 13 + phase * 2.3))};
}

std::optional<Animator::Effect> effect_of(const GameObject& o) {
    const auto* a = o.get<Animator>();
    return a ? a->current_effect() : std::nullopt;
}

float slider_fraction(const Slider& s) {
    const float range = s.maxValue - s.minValue;
    // Avoids dividing by zero. A reversed range works: from 10 to 0, a value of 2 gives 0.8.
    if (range == 0) return 0;
    return std::clamp((s.value - s.minValue) / range, 0.0f, 1.0f);
}

Polygon shape_polygon(const Shape& s, float pixels_per_unit) {
    if (s.kind == "circle") {
        // The segment count follows the size on screen, not the size in units, so a zoomed-in
        // circle stays round.
        const float r_px = s.radius * pixels_per_unit;
        return circle_polygon(s.radius, s.offset, circle_segments(r_px, 8, 72));
    }
    if (s.kind == "polygon") {
        // Points are stored flat as x, y pairs; an odd number left at the end is ignored.
        Polygon p;
        for (std::size_t i = 0; i + 1 < s.points.size(); i += 2)
            p.push_back({s.points[i] + s.offset.x, s.points[i + 1] + s.offset.y});
        return p;
    }
    // Other kinds are drawn as rectangles, with about one corner segment per two pixels of radius:
    // 12 pixels give 6, held between 2 and 10.
    const int segments = std::clamp(static_cast<int>(s.corner * pixels_per_unit / 2), 2, 10);
    return rect_polygon(s.size, s.offset, s.corner, segments);
}

Polygon filled_part(const Polygon& p, float fill) {
    if (fill >= 1) return p;
    if (fill <= 0 || p.empty()) return {};
    // The share is measured across the polygon's own width: from -50 to 50 with fill 0.25, the cut
    // is at x = -25.
    float lo = p[0].x, hi = p[0].x;
    for (const Vec2& v : p) lo = std::min(lo, v.x), hi = std::max(hi, v.x);
    return clip_at_x(p, lo + (hi - lo) * fill);
}

// The window pixels a UiRect covers (the box around it, when it is turned).
PixelRect covered_pixels(const UiRect& rect, const Affine& m) {
    float lo_x = 0, hi_x = 0, lo_y = 0, hi_y = 0;
    bool first = true;
    // All four corners are needed, since turning or flipping can make any of them the outermost.
    for (const Vec2 corner : {Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, 1}}) {
        const Vec2 p = m.apply({corner.x * rect.size.x / 2, corner.y * rect.size.y / 2});
        lo_x = first ? p.x : std::min(lo_x, p.x), hi_x = first ? p.x : std::max(hi_x, p.x);
        lo_y = first ? p.y : std::min(lo_y, p.y), hi_y = first ? p.y : std::max(hi_y, p.y);
        first = false;
    }
    return {lo_x, lo_y, hi_x - lo_x, hi_y - lo_y};
}

PixelRect intersection(const PixelRect& a, const PixelRect& b) {
    const float x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    const float right = std::min(a.x + a.w, b.x + b.w), bottom = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that do not meet get size 0, not a negative one: spans 0 to 10 and 20 to 25 give
    // x 20 and width 0.
    return {x, y, std::max(0.0f, right - x), std::max(0.0f, bottom - y)};
}

TextAlign parse_align(const std::string& a) {
    if (a == "left") return TextAlign::Left;
    if (a == "right") return TextAlign::Right;
    // Unknown words are centred.
    return TextAlign::Center;
}

}  // namespace

void PaintedFrame::clear() {
    // Clearing a vector keeps its capacity, so a frame object that is reused need not allocate
    // again. The view and background are left for paint() to overwrite.
    vertices.clear();
    texts.clear();
    commands.clear();
    pieces.clear();
    boxes.clear();
}

WorldView camera_view(const World& world, double real_time) {
    WorldView v;
    const GameObject* cam = world.find_with_tag("MainCamera");
    // Without a camera the defaults of WorldView apply; a camera size of 0 or less likewise keeps
    // the default height.
    if (!cam) return v;
    v.centre = cam->position().xy();
    if (const auto* c = cam->get<Camera>(); c && c->size > 0) v.half_height = c->size;
    if (auto e = effect_of(*cam); e && e->kind == "shake")
        v.centre = v.centre + shake_offset(real_time, e->amount, cam->id().index);
    return v;
}

// visit() copies this for each object, so a change reaches the object's descendants but not its
// siblings.
struct Painter::Context {
    Affine space_to_pixels;  // world or canvas units to window pixels
    Affine effect;           // the animator effects of the object and its parents, in space units
    float text_unit = 1;     // space units per font point
    // The nearest slider above, or the object itself once visit() has seen its Slider; null
    // outside one.
    const GameObject* slider = nullptr;
    float slider_fraction = 0;
    bool slider_fill = false;       // this object is a slider's "Fill"
    std::optional<PixelRect> clip;  // the window of the masks above, in window pixels
};

void Painter::paint(const World& world, const Letterbox& view, double real_time, const ControlState& controls,
                    PaintedFrame& out) {
    out.clear();
    out.view = view;
    controls_ = &controls;
    letterbox_ = &view;
    boxes_ = &out.boxes;
    time_ = real_time;
    // Emptied once per frame and not between canvases, because waiting items still hold indices
    // into both lists.
    scratch_.clear();
    texts_.clear();
    seq_ = 0;

    const GameObject* cam = world.find_with_tag("MainCamera");
    const Camera* camera = cam ? cam->get<Camera>() : nullptr;
    out.background = camera ? camera->background : kDefaultCameraBackground;

    Context world_ctx;
    // The transform on the right is applied first: world to reference view, then reference view to
    // window pixels.
    world_ctx.space_to_pixels = view.reference_to_pixels().after(camera_view(world, real_time).world_to_reference());
    world_ctx.text_unit = kWorldTextUnit;
    Context canvas_ctx;
    canvas_ctx.space_to_pixels = view.reference_to_pixels();

    // Filled by the world walk below, which notes the canvases it meets without entering them.
    std::vector<const GameObject*> canvases;
    items_.clear();
    for (GameObject* root : world.roots())
        if (root->active_self()) visit(*root, world_ctx, false, &canvases);
    std::vector<Item> world_items;
    // The world's items wait here while the canvases behind it use items_.
    world_items.swap(items_);

    // Lowest order first, and equal orders keep hierarchy order, so the later canvas ends up on
    // top. The input router has the same order reversed.
    std::stable_sort(canvases.begin(), canvases.end(), [](const GameObject* a, const GameObject* b) {
        return a->get<Canvas>()->order < b->get<Canvas>()->order;
    });
    auto paint_canvas = [&](const GameObject& c) {
        items_.clear();
        visit(c, canvas_ctx, true, nullptr);
        flush_items(out);
    };
    std::size_t next = 0;
    // next is kept after this loop, so the last loop goes on with the first canvas of order 0 or
    // more.
    for (; next < canvases.size() && canvases[next]->get<Canvas>()->order < 0; ++next) paint_canvas(*canvases[next]);
    items_.swap(world_items);
    flush_items(out);
    for (; next < canvases.size(); ++next) paint_canvas(*canvases[next]);
    // These point at the caller's arguments, which may not live beyond this call.
    controls_ = nullptr;
    letterbox_ = nullptr;
    boxes_ = nullptr;
}

void Painter::visit(const GameObject& object, const Context& parent, bool in_canvas,
                    std::vector<const GameObject*>* canvases) {
    if (!object.active_self()) return;
    // Applies in the world walk only; a canvas nested in another canvas is drawn as an ordinary
    // object.
    if (!in_canvas && object.get<Canvas>()) {
        if (canvases) canvases->push_back(&object);
        return;
    }
    Context ctx = parent;
    // The copy would otherwise pass the mark on to the children of "Fill", and their fill would be
    // scaled as well.
    ctx.slider_fill = false;
    if (auto e = effect_of(object)) {
        // Hides the children too.
        if (e->kind == "hide") return;
        // The object's own effect works in space units about its position, and the parents'
        // effects are applied on top of it. The same holds for the kinds below.
        if (e->kind == "scale")
            ctx.effect = parent.effect.after(Affine::scale_about(object.position().xy(), e->amount));
        if (e->kind == "shake")
            ctx.effect = parent.effect.after(Affine::translate(shake_offset(time_, e->amount, object.id().index)));
        // The amount is in degrees per second, wrapped as a double before it becomes a float so
        // that a long-running clock costs no precision: 90 after 10 seconds is 900, drawn as 180.
        if (e->kind == "spin")
            ctx.effect = parent.effect.after(
                Affine::rotate_about(object.position().xy(), static_cast<float>(std::fmod(time_ * e->amount, 360.0))));
        // The amount is the largest angle. At 0.4 Hz a full swing takes 2.5 seconds and first
        // peaks at 0.625.
        if (e->kind == "sway")
            ctx.effect = parent.effect.after(Affine::rotate_about(
                object.position().xy(),
                e->amount * static_cast<float>(std::sin(time_ * 2 * std::numbers::pi * kSwayHertz))));
    }
    if (parent.slider) {
        // "Fill" is matched at any depth below the slider, "Handle" only as its direct child.
        if (object.name() == "Fill") ctx.slider_fill = true;
        if (object.name() == "Handle" && object.parent() == parent.slider) {
            const auto* rect = parent.slider->get<UiRect>();
            const float width = rect ? rect->size.x : 0;
            // Example: width 200 and fraction 0.75 give x = 50 from the slider's centre. The
            // handle is moved there by an effect, from its current x, so the world itself is not
            // changed and the handle's children follow.
            const float target = -width / 2 + parent.slider_fraction * width;
            const float current = object.local().position.x;
            const Vec3 to = parent.slider->to_world({target, 0, 0}), from = parent.slider->to_world({current, 0, 0});
            ctx.effect = ctx.effect.after(Affine::translate({to.x - from.x, to.y - from.y}));
        }
    }
    // Set after the name tests above, so a slider is not taken for a part of itself.
    if (const auto* s = object.get<Slider>()) {
        ctx.slider = &object;
        ctx.slider_fraction = slider_fraction(*s);
    }
    if (const auto* rect = object.get<UiRect>(); rect && in_canvas && object.get<UiMask>()) {
        const PixelRect window = covered_pixels(*rect,
                                                ctx.space_to_pixels.after(ctx.effect).after(local_to_space(object)));
        // Nested masks narrow each other; the outermost one is cut to the viewport. A turned mask
        // clips to the upright box around it.
        ctx.clip = intersection(parent.clip ? *parent.clip : letterbox_->viewport(), window);
        if (ctx.clip->w <= 0 || ctx.clip->h <= 0) return;  // nothing of it can show
    }
    // Recorded even if the object draws nothing; the clip is stored beside the box, not applied to
    // it.
    if (const auto* rect = object.get<UiRect>(); rect && in_canvas)
        boxes_->push_back({object.id(),
                           covered_pixels(*rect, ctx.space_to_pixels.after(ctx.effect).after(local_to_space(object))),
                           ctx.clip});
    // Drawn before the children, so at equal depth a child lies over its parent.
    draw_object(object, ctx, *controls_);
    for (const ObjectRef& ref : object.children())
        if (const GameObject* child = ref.get()) visit(*child, ctx, in_canvas, canvases);
}

void Painter::draw_object(const GameObject& object, const Context& ctx, const ControlState& controls) {
    // Shapes and texts are placed with m. Lines and particles already hold space coordinates and
    // use space, which leaves out the object's own transform but keeps the effects.
    const Affine space = ctx.space_to_pixels.after(ctx.effect);
    const Affine m = space.after(local_to_space(object));
    const float ppu = pixels_per_unit(m);

    Color tint{255, 255, 255, 255};
    float fill = 1;
    bool graphics_hidden = false;
    const auto* image = object.get<Image>();
    if (image) {
        tint = image->color;
        fill = image->fillAmount;
        graphics_hidden = !image->visible;
    }
    // Both fills count: an image filled to 0.5 on a half-full slider shows 0.25.
    if (ctx.slider_fill) fill *= ctx.slider_fraction;
    bool grey = false;
    if (const auto* b = object.get<Button>()) {
        if (!b->interactable) grey = true;
        else if (controls.pressed_button == object.id()) tint = multiply(tint, kPressedTint);
    }
    // Tinting comes before greying, so the lightness cap holds for the final colour.
    const auto paint = [grey, &tint](Color c) { return grey ? greyed(multiply(c, tint)) : multiply(c, tint); };

    bool has_shape = false;
    for (const auto& c : object.components()) {
        const auto* s = dynamic_cast<const Shape*>(c.get());
        if (!s) continue;
        // Set before the visibility test: a hidden shape still keeps the plain image rectangle
        // below from being drawn.
        has_shape = true;
        if (!s->visible || graphics_hidden) continue;
        const Polygon p = filled_part(shape_polygon(*s, ppu), fill);
        // An empty bar yields no polygon, and fewer than three points enclose nothing.
        if (p.size() < 3) continue;
        const std::size_t first = scratch_.size();
        fill_polygon(p, paint(s->fill), m, scratch_);
        // The outline follows the cut polygon, so a half-filled bar is outlined at its cut edge.
        // It shares the item with the fill and comes after it, so sorting cannot part them.
        if (s->outline_width > 0) stroke_polygon(p, s->outline_width, paint(s->outline), m, scratch_);
        add_vertices_item(object, first, ctx);
    }
    if (image && !has_shape && !graphics_hidden) {
        const auto* rect = object.get<UiRect>();
        // Without a UiRect the size depends on the space: a text unit of 1 marks a canvas, where
        // it is 100 by 100; in the world it is 1 by 1.
        const Vec2 size = rect ? rect->size : (ctx.text_unit == 1 ? Vec2{100, 100} : Vec2{1, 1});
        const Polygon p = filled_part(rect_polygon(size, {}, 0, 0), fill);
        const std::size_t first = scratch_.size();
        fill_polygon(p, paint({255, 255, 255, 255}), m, scratch_);
        add_vertices_item(object, first, ctx);
    }
    if (const auto* line = object.get<Line>()) {
        const std::size_t first = scratch_.size();
        stroke_segment(line->start.xy(), line->end.xy(), line->width, line->color, space, scratch_);
        add_vertices_item(object, first, ctx);
    }
    if (const auto* fx = object.get<ParticleEffect>(); fx && !fx->particles().empty()) {
        const std::size_t first = scratch_.size();
        // A lifetime of 0 or less would break the division below.
        const float life = fx->lifetime > 0 ? fx->lifetime : 1;
        const int segments = circle_segments(fx->size / 2 * pixels_per_unit(space), 6, 16);
        for (const auto& q : fx->particles()) {
            const float t = std::clamp(q.age / life, 0.0f, 1.0f);
            // Halfway through its life a particle of size 10 has radius 5 * 0.8 = 4 and half its
            // alpha; at the end it has 60% of its radius and is clear.
            const Polygon dot = circle_polygon(fx->size / 2 * (1 - 0.4f * t), q.position, segments);
            fill_polygon(dot, with_alpha(fx->color, 1 - t), space, scratch_);
        }
        add_vertices_item(object, first, ctx);
    }

    const auto* text = object.get<Text>();
    const auto* field = object.get<InputField>();
    if (!text && !field) return;
    // A field without a Text of its own is drawn in the Text defaults.
    TextDraw t;
    t.color = text ? text->color : Color{255, 255, 255, 255};
    t.bold = text && text->bold;
    const int font_size = text ? text->fontSize : 24;
    t.align = text ? parse_align(text->align) : TextAlign::Center;
    if (field) {
        const bool focused = controls.focused_field == object.id();
        if (focused) {
            // The caret shows for the first 0.55 of each second. A space replaces it in between,
            // so a focused empty field still yields a text.
            const bool caret = std::fmod(time_, 1.0) < 0.55;
            t.text = controls.edit_text + (caret ? "|" : " ");
        } else if (!field->text.empty()) {
            t.text = field->text;
        } else {
            t.text = field->hint;
            t.color = with_alpha(t.color, kHintOpacity);
        }
    } else {
        t.text = text->text;
    }
    if (t.text.empty() || t.color.a == 0) return;
    Vec2 anchor{0, 0};
    if (const auto* rect = object.get<UiRect>()) {
        // Aligned inside the rectangle, a little in from its edges.
        const float inset = std::min(rect->size.x * 0.04f, static_cast<float>(font_size) * ctx.text_unit * 0.5f);
        // Example: a width of 200 and font size 24 in a canvas give an inset of min(8, 12) = 8, so
        // left text starts at -92 and wraps at 184 units, converted to window pixels below.
        if (t.align == TextAlign::Left) anchor.x = -rect->size.x / 2 + inset;
        if (t.align == TextAlign::Right) anchor.x = rect->size.x / 2 - inset;
        t.wrap_width = (rect->size.x - 2 * inset) * m.apply_vector({1, 0}).length();
    }
    t.anchor = m.apply(anchor);
    // Height follows the y axis and wrapping the x axis, so uneven scaling changes them
    // separately. In the world, size 24 at 100 pixels per unit gives 24 pixels.
    t.pixel_size = static_cast<int>(std::lround(static_cast<float>(font_size) * ctx.text_unit *
                                                m.apply_vector({0, 1}).length()));
    t.angle = std::atan2(m.b, m.a) * kRadToDeg;
    // Too small to read, so it is dropped.
    if (t.pixel_size < 2) return;
    add_text_item(object, std::move(t), ctx);
}

void Painter::add_vertices_item(const GameObject& object, std::size_t first, const Context& ctx) {
    // Nothing was added since first was taken, so there is no item to record.
    if (scratch_.size() == first) return;
    // Stores an index and a count, not a pointer, because scratch_ may move as it grows.
    items_.push_back(Item{object.position().z, seq_++, false, first, scratch_.size() - first, ctx.clip, object.id()});
}

void Painter::add_text_item(const GameObject& object, TextDraw text, const Context& ctx) {
    texts_.push_back(std::move(text));
    items_.push_back(Item{object.position().z, seq_++, true, texts_.size() - 1, 1, ctx.clip, object.id()});
}

void Painter::flush_items(PaintedFrame& out) {
    // Larger z is farther away and drawn first. The stable sort keeps walk order at equal depth.
    std::stable_sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
    for (const Item& item : items_) {
        if (item.is_text) {
            out.texts.push_back(texts_[item.first]);
            out.commands.push_back({DrawCommand::Kind::Text, out.texts.size() - 1, 1, item.clip});
            out.pieces.push_back({item.object, true, out.texts.size() - 1, 1, item.clip});
            continue;
        }
        // Neighbouring triangles with the same clip share one command, even across two flushes.
        // Three shapes, a text and another shape under one clip give three commands but five
        // pieces.
        if (out.commands.empty() || out.commands.back().kind != DrawCommand::Kind::Triangles ||
            out.commands.back().clip != item.clip)
            out.commands.push_back({DrawCommand::Kind::Triangles, out.vertices.size(), 0, item.clip});
        // The offset is read before the insert, while the size still marks where this item's
        // vertices will begin.
        out.pieces.push_back({item.object, false, out.vertices.size(), item.count, item.clip});
        out.vertices.insert(out.vertices.end(), scratch_.begin() + static_cast<std::ptrdiff_t>(item.first),
                            scratch_.begin() + static_cast<std::ptrdiff_t>(item.first + item.count));
        out.commands.back().count += item.count;
    }
    // scratch_ and texts_ stay filled, since the world's items may still be waiting to be flushed.
    items_.clear();
}

}  // namespace korvalin
