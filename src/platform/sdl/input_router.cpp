/*
 * Resolves a pointer position to an object by walking canvases and tap areas from the top down,
 * then turns presses, moves, wheel turns and keys into calls on the component found there.
 * pointer_down stores what it hit in pressed_, dragging_, focused_ and drag_area_; later move, up
 * and text events act on those references and do not search for a new target. state_ mirrors the
 * held button and the text being edited for the painter. The event methods call tell() before they
 * change anything, and deliver() feeds recorded events back through the same methods. Taps in the
 * world are read through world_view_, so it has to be current before a press arrives.
 */
#include "platform/sdl/input_router.h"

#include <algorithm>
#include <cmath>

#include "platform/media/animator.h"
#include "platform/media/controls.h"
#include "platform/media/shape.h"

namespace korvalin {

namespace {

// Interactability is not looked at, so a disabled button or slider still counts as the handler and
// stops the press; pointer_down then leaves it alone.
bool is_control(const GameObject& o) {
    return o.get<Button>() || o.get<Slider>() || o.get<InputField>() || o.get<DragArea>();
}

// The walk stops short of the canvas, so a Button on the canvas object itself does not count.
bool in_button(const GameObject& o, const GameObject& canvas) {
    for (const GameObject* p = &o; p && p != &canvas; p = p->parent())
        if (p->get<Button>()) return true;
    return false;
}

bool shows_graphic(const GameObject& o) {
    // An Image decides alone: when it is hidden, a visible Shape on the same object does not
    // count, just as the painter hides both.
    if (const auto* image = o.get<Image>()) return image->visible;
    for (const auto& c : o.components())
        if (const auto* s = dynamic_cast<const Shape*>(c.get()); s && s->visible) return true;
    return false;
}

// Inside the window of every mask above it: a masked object takes no press
// where it is not drawn.
bool unmasked_at(const GameObject& o, Vec2 point) {
    // The walk starts at the object itself, so a mask limits its own presses too. An ancestor
    // without a UiRect limits nothing.
    for (const GameObject* p = &o; p; p = p->parent())
        if (const auto* rect = p->get<UiRect>(); rect && p->get<UiMask>() && !rect->contains(point)) return false;
    return true;
}

bool takes_press_at(const GameObject& o, Vec2 point) {
    // The UiRect is used without a null test, so callers pass objects that came out of
    // collect_targets.
    return o.get<UiRect>()->contains(point) && unmasked_at(o, point);
}

// Every active object of a canvas that can take a press, in hierarchy order;
// what is not drawn takes none.
void collect_targets(GameObject& o, std::vector<GameObject*>& out) {
    // Returning here drops the whole subtree, not just this object.
    if (!o.active_self() || hidden_by_animator(o)) return;
    // A parent is pushed before its children, so at equal z the later entry is the one drawn on
    // top; the searches below rely on this order.
    if (o.get<UiRect>() && (is_control(o) || shows_graphic(o))) out.push_back(&o);
    for (const ObjectRef& r : o.children())
        if (GameObject* c = r.get()) collect_targets(*c, out);
}

// The canvases of a world, topmost first.
std::vector<GameObject*> canvases_top_first(const World& world) {
    std::vector<GameObject*> roots;
    for (GameObject* r : world.roots())
        if (r->active_self() && r->get<Canvas>()) roots.push_back(r);
    // Example: roots A (order 0), B (5), C (0) sort to B, A, C. The loop below then reverses the
    // run A, C and gives B, C, A.
    std::stable_sort(roots.begin(), roots.end(),
                     [](GameObject* a, GameObject* b) { return a->get<Canvas>()->order > b->get<Canvas>()->order; });
    // Among canvases of one order, the later one is drawn above.
    for (std::size_t i = 0; i < roots.size();) {
        std::size_t j = i;
        while (j < roots.size() && roots[j]->get<Canvas>()->order == roots[i]->get<Canvas>()->order) ++j;
        std::reverse(roots.begin() + static_cast<std::ptrdiff_t>(i), roots.begin() + static_cast<std::ptrdiff_t>(j));
        // roots[i] matches its own order, so j ends beyond i and the loop advances.
        i = j;
    }
    return roots;
}

std::size_t utf8_length(const std::string& s) {
    std::size_t n = 0;
    // Counts the bytes that are not continuation bytes (10xxxxxx). A two-byte letter C3 A9 counts
    // once, for C3.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

}  // namespace

std::vector<GameObject*> InputRouter::canvases() const {
    std::vector<GameObject*> out = canvases_top_first(engine_.world());
    const GameObject* confined = confined_.get();
    const GameObject* passed = passed_over_.get();
    // A null pointer switches its test off, so with neither reference set the list stays whole.
    std::erase_if(out, [&](GameObject* c) { return (confined && c != confined) || (passed && c == passed); });
    return out;
}

InputRouter::Hit InputRouter::hit_canvases(Vec2 point, bool above_world) const {
    for (GameObject* canvas : canvases()) {
        // Order 0 and up lies above the world, below 0 behind it, the same split as in
        // Painter::paint.
        if ((canvas->get<Canvas>()->order >= 0) != above_world) continue;
        std::vector<GameObject*> targets;
        collect_targets(*canvas, targets);
        // The topmost as drawn: the smallest z, and at the same z the later one.
        GameObject* top = nullptr;
        for (GameObject* t : targets)
            if (takes_press_at(*t, point) && (!top || t->position().z <= top->position().z)) top = t;
        // Nothing under the point in this canvas, so the next one down gets its chance.
        if (!top) continue;
        // Climbs from the drawn object to its control: a press on a label inside a button gives
        // the button as handler and the label as top. The canvas itself is tested before the climb
        // stops.
        for (GameObject* o = top; o; o = o->parent()) {
            if (is_control(*o)) return {o, true, top};
            if (o == canvas) break;
        }
        return {nullptr, true, top};
    }
    return {};
}

GameObject* InputRouter::hit_tap_area(Vec2 world_point) const {
    if (confined_) return nullptr;
    GameObject* best = nullptr;
    engine_.world().for_each([&](GameObject& o) {
        const auto* area = o.get<TapArea>();
        // for_each is not a walk that prunes below hidden parents, so activity and animator hiding
        // are checked through the whole hierarchy here.
        if (!area || !o.active_in_hierarchy() || !area->contains(world_point) || hidden_by_animator_in_hierarchy(o))
            return;
        // Nearer (smaller z) wins; at the same depth the one drawn later is on top.
        if (!best || o.position().z <= best->position().z) best = &o;
    });
    return best;
}

GameObject* InputRouter::drag_area_at(Vec2 point) const {
    for (GameObject* canvas : canvases()) {
        if (canvas->get<Canvas>()->order < 0) continue;
        std::vector<GameObject*> targets;
        collect_targets(*canvas, targets);
        std::erase_if(targets, [&](GameObject* t) { return !takes_press_at(*t, point); });
        if (targets.empty()) continue;
        // Topmost first: the smaller z, and at the same z the later one.
        std::reverse(targets.begin(), targets.end());
        std::stable_sort(targets.begin(), targets.end(),
                         [](GameObject* a, GameObject* b) { return a->position().z < b->position().z; });
        for (GameObject* t : targets) {
            if (t->get<DragArea>()) return t;
            // Parts of a button are looked through. With a label, its button and a drag area from
            // top to bottom, the first two are skipped and the area is returned.
            if (!in_button(*t, *canvas)) return nullptr;  // a panel or another control covers it
        }
        // Only button parts lie under the point; they still cover the canvases below, so the
        // search ends.
        return nullptr;
    }
    return nullptr;
}

GameObject* InputRouter::topmost_control(Vec2 point) const {
    const Hit above = hit_canvases(point, true);
    // The handler may be null here: a plain panel on top means that no control is reachable.
    if (above.blocked) return above.handler;
    if (hit_tap_area(world_view_.to_world(point))) return nullptr;
    return hit_canvases(point, false).handler;
}

// Searches in the order pointer_down uses, but changes no state and tells no observer.
InputRouter::Reach InputRouter::reach(Vec2 point) const {
    Hit hit = hit_canvases(point, true);
    if (!hit.blocked) {
        if (GameObject* tap = hit_tap_area(world_view_.to_world(point))) return {Reach::Kind::TapArea, tap};
        hit = hit_canvases(point, false);
    }
    if (hit.handler) return {Reach::Kind::Control, hit.handler};
    if (hit.blocked) return {Reach::Kind::Blocked, hit.top};
    return {};
}

void InputRouter::pointer_down(Vec2 point) {
    tell(RoutedInput::Kind::Down, point);
    Hit hit = hit_canvases(point, true);
    GameObject* tap = nullptr;
    if (!hit.blocked) {
        tap = hit_tap_area(world_view_.to_world(point));
        if (!tap) hit = hit_canvases(point, false);
    }
    // The old field gets its text before the new press is handled. This also clears focused_,
    // without which a press on another field would not open it below. A press on the same field
    // keeps the edit going.
    if (focused_ && (!hit.handler || hit.handler != focused_.get())) commit_field();
    drag_area_ = {};
    // A button or an empty spot may start a drag as well; a slider or input field keeps the
    // pointer to itself.
    if (!tap && (!hit.handler || hit.handler->get<Button>() || hit.handler->get<DragArea>())) {
        if (GameObject* area = drag_area_at(point)) {
            drag_area_ = area->ref();
            area->get<DragArea>()->PointerDown(point);
        }
    }
    if (tap) {
        tap->get<TapArea>()->Tap();
        return;
    }
    if (!hit.handler) return;
    GameObject& o = *hit.handler;
    // The first matching component decides, so a disabled Button does not fall through to a Slider
    // on the same object.
    if (const auto* b = o.get<Button>()) {
        if (b->interactable) {
            pressed_ = o.ref();
            state_.pressed_button = o.id();
        }
    } else if (const auto* s = o.get<Slider>()) {
        if (s->interactable) {
            dragging_ = o.ref();
            slide(o, point);
        }
    } else if (const auto* f = o.get<InputField>()) {
        if (!focused_) {
            focused_ = o.ref();
            state_.focused_field = o.id();
            // Editing works on a copy; the field keeps its old text until commit_field.
            state_.edit_text = f->text;
        }
    }
}

void InputRouter::pointer_move(Vec2 point) {
    tell(RoutedInput::Kind::Move, point);
    if (GameObject* s = dragging_.get()) slide(*s, point);
    drag_to(point);
}

void InputRouter::pointer_up(Vec2 point) {
    tell(RoutedInput::Kind::Up, point);
    if (GameObject* s = dragging_.get()) slide(*s, point);
    dragging_ = {};
    // This has to come before pressed_ is read: if the last stretch of travel makes it a drag,
    // drag_to clears pressed_ and no click follows.
    drag_to(point);
    if (GameObject* area = drag_area_.get()) area->get<DragArea>()->PointerUp(point);
    drag_area_ = {};
    GameObject* b = pressed_.get();
    pressed_ = {};
    state_.pressed_button = {};
    // The button may have been switched off while it was held.
    if (!b || !b->active_in_hierarchy()) return;
    // Released over another control on top of the button: not a click on it.
    if (takes_press_at(*b, point) && topmost_control(point) == b) b->get<Button>()->Press();
}

void InputRouter::wheel(Vec2 point, float notches) {
    tell(RoutedInput::Kind::Wheel, point, notches);
    // Needs no earlier press. The sign is turned round: two notches away from the player become a
    // drag of minus two steps.
    if (GameObject* area = drag_area_at(point)) area->get<DragArea>()->Drag(-notches * DragArea::kWheelStep);
}

void InputRouter::drag_to(Vec2 point) {
    GameObject* o = drag_area_.get();
    if (!o || !o->get<DragArea>()->PointerMove(point)) return;
    // It is a drag: the button under the press is let go.
    pressed_ = {};
    state_.pressed_button = {};
}

void InputRouter::slide(GameObject& o, Vec2 point) {
    auto* s = o.get<Slider>();
    const auto* rect = o.get<UiRect>();
    if (!s || !rect || !o.active_in_hierarchy()) return;
    // The absolute value keeps the width positive for a mirrored slider.
    const float width = rect->size.x * std::abs(o.lossy_scale().x);
    if (width <= 0) return;
    // Example: a slider centred at x 100 and 200 wide starts at 0, so a point at 150 gives 0.75;
    // with a range of 0 to 10, Set gets 7.5. Points beyond the ends are held at 0 or 1.
    const float fraction = std::clamp((point.x - (o.position().x - width / 2)) / width, 0.0f, 1.0f);
    s->Set(s->minValue + fraction * (s->maxValue - s->minValue));
}

void InputRouter::text_typed(const std::string& utf8) {
    tell(RoutedInput::Kind::Text, {}, 0, utf8);
    GameObject* o = focused_.get();
    if (!o) return;
    const auto* f = o->get<InputField>();
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells the length, so whole characters are added and the limit cannot split
        // one.
        const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // A limit of 0 or less means no limit. With limit 3 and "ab" typed so far, "cd" adds the c
        // and stops.
        if (f->characterLimit > 0 && utf8_length(state_.edit_text) >= static_cast<std::size_t>(f->characterLimit))
            break;
        state_.edit_text += utf8.substr(i, len);
        i += len;
    }
}

void InputRouter::backspace() {
    tell(RoutedInput::Kind::Backspace);
    std::string& t = state_.edit_text;
    if (!focused_ || t.empty()) return;
    // Steps back from the last byte to its lead byte: for C3 A9 at the end, both bytes go.
    std::size_t cut = t.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
    t.erase(cut);
}

void InputRouter::enter() {
    tell(RoutedInput::Kind::Enter);
    // Harmless with no field focused: commit_field then just clears the editing state.
    commit_field();
}

void InputRouter::back() {
    tell(RoutedInput::Kind::Back);
    if (confined_) return;
    // One press of back closes the field; it takes another to reach the game.
    if (focused_) {
        commit_field();
        return;
    }
    engine_.services().input.press_back();
}

void InputRouter::tell(RoutedInput::Kind kind, Vec2 point, float notches, std::string text) {
    if (!observer_) return;
    RoutedInput input;
    input.kind = kind;
    input.point = point;
    input.notches = notches;
    input.text = std::move(text);
    // The camera goes along with each event, so a listener can turn the point into the same world
    // position later.
    input.view = world_view_;
    observer_(input);
}

// These are the ordinary event methods, so this router's own observer hears them too, except for
// View. The view stored in a pointer event is not applied; a View entry has to come before it.
void InputRouter::deliver(const RoutedInput& input) {
    using Kind = RoutedInput::Kind;
    switch (input.kind) {
        case Kind::Down: pointer_down(input.point); break;
        case Kind::Move: pointer_move(input.point); break;
        case Kind::Up: pointer_up(input.point); break;
        case Kind::Wheel: wheel(input.point, input.notches); break;
        case Kind::Text: text_typed(input.text); break;
        case Kind::Backspace: backspace(); break;
        case Kind::Enter: enter(); break;
        case Kind::Back: back(); break;
        case Kind::View: set_world_view(input.view); break;
    }
}

void InputRouter::serve_player() {
    auto& services = engine_.services().game;
    if (!services.find<PlayerRouter>()) services.add(std::make_unique<PlayerRouter>());
    // A later router that calls this takes the slot over from an earlier one.
    services.find<PlayerRouter>()->router = this;
    serving_player_ = true;
}

InputRouter::~InputRouter() {
    if (!serving_player_) return;
    // Empties the slot only while it still names this router, so a successor stays in place. The
    // engine must outlive the router for this.
    if (auto* slot = engine_.services().game.find<PlayerRouter>(); slot && slot->router == this) slot->router = nullptr;
}

InputRouter* player_router(Engine& engine) {
    const auto* slot = engine.services().game.find<PlayerRouter>();
    // Null both when no router ever served and when the last one was destroyed.
    return slot ? slot->router : nullptr;
}

bool InputRouter::typing() const { return focused_.get() != nullptr; }

void InputRouter::commit_field() {
    GameObject* o = focused_.get();
    focused_ = {};
    state_.focused_field = {};
    // Focus and edit state are cleared before Type runs, so anything it sets off finds no field
    // being edited. If the object is gone, the typed text is dropped.
    const std::string typed = std::move(state_.edit_text);
    state_.edit_text.clear();
    if (!o) return;
    if (auto* f = o->get<InputField>()) f->Type(typed);
}

}  // namespace korvalin
