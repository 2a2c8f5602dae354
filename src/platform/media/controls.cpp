/*
 * Turns input on controls into calls of operations bound in data. Each control first decides
 * whether the input counts, by being active, by a changed value or by enough movement, and then
 * hands its bindings to run_bindings, with its new value as the fallback argument if it has one.
 * DragArea also keeps state between events: a press starts a drag, moves feed it and the release
 * ends it.
 */
#include "platform/media/controls.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace korvalin {

void run_bindings(Engine& engine, const std::vector<Binding>& bindings, const OpArgument& fallback) {
    // Copy: a call may change the control or load a scene.
    const std::vector<Binding> calls = bindings;
    for (const Binding& b : calls) {
        // Resolved just before each call, so a target that an earlier call removed is skipped.
        GameObject* target = b.target.get();
        if (!target) continue;
        Component* c = target->get(b.component);
        const OperationInfo* op = c ? c->type().operation(b.operation) : nullptr;
        if (!op) {
            engine.log().warning(fmt::format("bound call {}.{} on \"{}\" is not there", b.component, b.operation,
                                             target->name()));
            continue;
        }
        OpArgument arg;
        // The binding's own argument wins over the control's value. A slider at 0.5 bound with
        // argument 2 passes 2; with none it passes 0.5, if the operation takes an argument.
        if (const auto* f = std::get_if<float>(&b.argument)) arg = *f;
        else if (const auto* s = std::get_if<std::string>(&b.argument)) arg = *s;
        else if (op->argument != OpKind::None) arg = fallback;
        const bool fits = (op->argument == OpKind::None) ||
                          (op->argument == OpKind::Number && std::holds_alternative<float>(arg)) ||
                          (op->argument == OpKind::Text && std::holds_alternative<std::string>(arg));
        // A kind mismatch, such as a number for a text operation, skips the call without a log
        // line.
        if (!fits) continue;
        engine.guarded(*c, "a bound call", [&] { op->call(*c, arg); });
    }
}

bool UiRect::contains(Vec2 p) const {
    const Vec3 c = object().position();
    const Vec3 s = object().lossy_scale();
    // Size is the full extent around the centre, edges included. The absolute scale keeps mirrored
    // objects hittable: width 100 at scale -2 reaches 100 to each side.
    return std::abs(p.x - c.x) <= size.x * std::abs(s.x) / 2 && std::abs(p.y - c.y) <= size.y * std::abs(s.y) / 2;
}

void Button::Press() {
    if (!interactable || !object().active_in_hierarchy()) return;
    run_bindings(engine(), onClick);
}

void Slider::SetWithoutNotify(float v) {
    // The limits may be given in reverse; std::clamp requires the lower one first.
    value = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
}

void Slider::Set(float v) {
    const float before = value;
    SetWithoutNotify(v);
    // Compared after clamping, so pushing past the end of the range calls nothing.
    if (value != before) run_bindings(engine(), onValueChanged, value);
}

void InputField::Type(const std::string& typed) {
    text = typed;
    // Bytes are never fewer than characters, so a text within the limit in bytes needs no
    // counting.
    if (characterLimit > 0 && static_cast<int>(text.size()) > characterLimit) {
        // Cut on a character boundary, not inside a UTF-8 sequence.
        std::size_t cut = static_cast<std::size_t>(characterLimit);
        std::size_t chars = 0, i = 0;
        for (; i < text.size() && chars < cut; ++chars) {
            const unsigned char ch = static_cast<unsigned char>(text[i]);
            // The lead byte gives the sequence length. "éab" with limit 2 moves i to 2, then 3,
            // and keeps "éa".
            i += ch < 0x80 ? 1 : ch < 0xE0 ? 2 : ch < 0xF0 ? 3 : 4;
        }
        text = text.substr(0, std::min(i, text.size()));
    }
    run_bindings(engine(), onEndEdit, text);
}

void TapArea::Tap() {
    if (!object().active_in_hierarchy()) return;
    run_bindings(engine(), onTap);
}

void DragArea::Drag(float movement) {
    if (!object().active_in_hierarchy() || movement == 0) return;
    run_bindings(engine(), onDrag, OpArgument{movement});
}

void DragArea::PointerDown(Vec2 at) {
    held_ = true;
    moving_ = false;
    last_ = at;
}

bool DragArea::PointerMove(Vec2 to) {
    if (!held_) return false;
    if (!moving_) {
        // last_ stays at the press point until the slop is passed, so the first movement reported
        // includes the distance covered so far.
        if (std::abs(along(to - last_)) < kSlop) return false;
        moving_ = true;
    }
    const float movement = along(to - last_);
    last_ = to;
    Drag(movement);
    return true;
}

void DragArea::PointerUp(Vec2 at) {
    // Delivers the last stretch before the drag ends; a release still within the slop drags
    // nothing.
    PointerMove(at);
    held_ = moving_ = false;
}

bool TapArea::contains(Vec2 p) const {
    // The offset goes through the object's transform, so the area follows its position and scale.
    const Vec3 c = object().to_world({offset.x, offset.y, 0});
    const Vec3 s = object().lossy_scale();
    return std::abs(p.x - c.x) <= size.x * std::abs(s.x) / 2 && std::abs(p.y - c.y) <= size.y * std::abs(s.y) / 2;
}

}  // namespace korvalin
