// call, press, slide, drag, type: what game code and the player do to components.
#include <fmt/format.h>

#include <cmath>

#include "platform/core/engine.h"
#include "platform/media/controls.h"
#include "sim/commands.h"
#include "sim/field_access.h"
#include "sim/script_error.h"
#include "sim/session.h"
#include "sim/values.h"

namespace korvalin::sim {

namespace {
// A double on purpose: cmd_drag divides an int by the number of steps, and that has to be a
// floating-point division.
constexpr double kDragSteps = 10;  // moves of a drag unless the script says
constexpr double kMaxDragSteps = 1000;
}  // namespace

void cmd_call(Session& s, Args& a) {
    GameObject& target = s.object(a.next("the object"));
    const std::string call = a.word("Component.Operation");
    // The pointer stays valid after next, which only moves the cursor; the token itself stays in
    // the vector. It is null when no argument was given, and the switch below relies on that.
    const Token* arg = a.peek();
    if (arg) a.next("the argument");
    a.finish();
    // Splits at the first dot, so "A.B.C" gives the component "A" and the operation "B.C".
    const auto dot = call.find('.');
    if (dot == std::string::npos) throw ScriptError(fmt::format("\"{}\" is not Component.Operation", call));
    const std::string component = call.substr(0, dot);
    const std::string operation = call.substr(dot + 1);
    Component* c = target.get(component);
    if (!c) throw ScriptError(fmt::format("\"{}\" has no {} component", target.name(), component));
    const OperationInfo* op = c->type().operation(operation);
    if (!op) throw ScriptError(fmt::format("{} has no operation \"{}\"", component, operation));
    OpArgument value;
    // The operation's declared kind decides whether an argument is required, refused or parsed.
    // For None the value keeps its default state and is still passed to invoke.
    switch (op->argument) {
        case OpKind::None:
            if (arg) throw ScriptError(fmt::format("{} takes no argument", call));
            break;
        case OpKind::Number: {
            if (!arg) throw ScriptError(fmt::format("{} needs a number", call));
            // Parsed here and not with Args::number because the expected kind is known only after
            // the object, component and operation have been found.
            const auto n = parse_number(arg->text);
            if (!n) throw ScriptError(fmt::format("{} needs a number, not \"{}\"", call, arg->text));
            value = static_cast<float>(*n);
            break;
        }
        case OpKind::Text:
            if (!arg) throw ScriptError(fmt::format("{} needs a text", call));
            value = arg->text;
            break;
    }
    s.engine().invoke(target, component, operation, value);
}

void cmd_press(Session& s, Args& a) {
    GameObject& target = s.object(a.next("the button or tap area"));
    a.finish();
    // As a tap: a button that is switched off or not interactable ignores it (its own rule).
    auto* button = target.get<Button>();
    auto* area = target.get<TapArea>();
    if (!button && !area) throw ScriptError(fmt::format("\"{}\" has neither a Button nor a TapArea", target.name()));
    // These notes only explain the outcome. Unlike cmd_slide, the command does not return here,
    // and the tap is still delivered below.
    if (!target.active_in_hierarchy()) s.note(fmt::format("\"{}\" is inactive: the tap does nothing", target.name()));
    else if (button && !button->interactable)
        s.note(fmt::format("the button \"{}\" is not interactable: the tap does nothing", target.name()));
    // When the object has both components, the Button gets the tap and the TapArea does not.
    if (button) button->Press();
    else area->Tap();
}

void cmd_slide(Session& s, Args& a) {
    GameObject& target = s.object(a.next("the slider"));
    const double value = a.number("the slider value");
    a.finish();
    auto* slider = target.get<Slider>();
    // Tested before the hidden and locked cases, so an object without a Slider is an error even
    // while it is inactive.
    if (!slider) throw ScriptError(fmt::format("\"{}\" has no Slider", target.name()));
    // A player cannot drag a hidden or locked slider.
    if (!target.active_in_hierarchy() || !slider->interactable) {
        s.note(fmt::format("the slider \"{}\" is {}: nothing happens", target.name(),
                           target.active_in_hierarchy() ? "not interactable" : "inactive"));
        return;
    }
    slider->Set(static_cast<float>(value));
}

void cmd_drag(Session& s, Args& a) {
    GameObject& target = s.object(a.next("the drag area"));
    const double distance = a.number("the distance in pixels");
    double steps = kDragSteps;
    if (a.peek()) steps = a.number("the number of moves");
    a.finish();
    // The floor test refuses fractions such as 2.5 and also NaN, which passes both range tests but
    // is not equal to itself. The cast to int in the loop depends on this range.
    if (steps < 1 || steps > kMaxDragSteps || std::floor(steps) != steps)
        throw ScriptError(fmt::format("the number of moves must be a whole number from 1 to {}, not {}", kMaxDragSteps,
                                      steps));
    auto* area = target.get<DragArea>();
    if (!area) throw ScriptError(fmt::format("\"{}\" has no DragArea", target.name()));
    // Only a note: the pointer events below are still sent to an inactive area.
    if (!target.active_in_hierarchy())
        s.note(fmt::format("the drag area \"{}\" is inactive: the drag does nothing", target.name()));
    // As the player's finger: down on the area's centre, equal moves along
    // its axis, up where the last move ended.
    const Vec3 centre = target.position();
    // The start point is copied once, so the path stays fixed even if the object moves in response
    // to the drag.
    const Vec2 from{centre.x, centre.y};
    // Any axis other than "x" is treated as vertical. A negative distance reverses the direction.
    const Vec2 way = area->axis == "x" ? Vec2{static_cast<float>(distance), 0} : Vec2{0, static_cast<float>(distance)};
    const auto at = [&](double part) {
        return Vec2{from.x + way.x * static_cast<float>(part), from.y + way.y * static_cast<float>(part)};
    };
    area->PointerDown(from);
    // Counts from 1 to steps, so the last move lands on the full distance. For 100 pixels in 4
    // moves the offsets are 25, 50, 75 and 100, and PointerUp then repeats the 100.
    for (int i = 1; i <= static_cast<int>(steps); ++i) area->PointerMove(at(i / steps));
    area->PointerUp(at(1));
    // Uses the absolute distance, so short drags in the negative direction get the note too. An
    // inactive area already had its own note.
    if (target.active_in_hierarchy() && std::abs(distance) < DragArea::kSlop)
        s.note(fmt::format("a drag of {} pixels is shorter than the slop ({}): nothing moves", distance,
                           DragArea::kSlop));
}

void cmd_type(Session& s, Args& a) {
    GameObject& target = s.object(a.next("the input field"));
    const std::string text = a.word("the text");
    a.finish();
    auto* field = target.get<InputField>();
    if (!field) throw ScriptError(fmt::format("\"{}\" has no InputField", target.name()));
    // Returns before Type is called, so the field's text is left alone while the object is hidden.
    if (!target.active_in_hierarchy()) {
        s.note(fmt::format("the input field \"{}\" is inactive: nothing happens", target.name()));
        return;
    }
    field->Type(text);
}

}  // namespace korvalin::sim
