// Registers the engine's own component types with their reflected fields and
// the checks their data gets at load.
#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "platform/core/blueprint.h"
#include "platform/core/engine.h"
#include "platform/media/animator.h"
#include "platform/media/audio_source.h"
#include "platform/media/camera.h"
#include "platform/media/controls.h"
#include "platform/media/line.h"
#include "platform/media/particle_effect.h"
#include "platform/media/shape.h"
#include "platform/physics/body.h"

namespace korvalin {

namespace {

// The value data gives a field of a component, or nothing when it is left out.
template <class T>
const T* given(const ComponentBlueprint& data, std::string_view field) {
    // Finds the field by name and returns a pointer into the blueprint's own value, so the result
    // must not outlive the data. The first entry with that name decides. std::get_if also gives
    // null when the value is held as another type, so a null here does not prove that the field
    // was left out.
    for (const auto& f : data.fields)
        if (f.field->name == field) return std::get_if<T>(&f.value);
    return nullptr;
}

// Returns nothing when the value is acceptable and a message when it is not, the convention the
// checks below share. A field that was left out passes, which leaves the component's own default
// in place. The comparison is exact: for a collider's shape "box" passes and "Box" is refused.
std::optional<std::string> one_of(const ComponentBlueprint& data, std::string_view field,
                                  std::initializer_list<std::string_view> choices) {
    const auto* v = given<std::string>(data, field);
    if (!v || std::find(choices.begin(), choices.end(), *v) != choices.end()) return std::nullopt;
    return fmt::format("{} is one of {}, not \"{}\"", field, fmt::join(choices, ", "), *v);
}

std::optional<std::string> not_negative(const ComponentBlueprint& data,
                                        std::initializer_list<std::string_view> fields) {
    // Fields are tested in the order listed and the first negative one is reported, so data with
    // two bad fields shows one message at a time. Zero passes, and a value not held as a float is
    // skipped.
    for (auto field : fields)
        if (const auto* v = given<float>(data, field); v && *v < 0)
            return fmt::format("{} must not be negative, not {}", field, *v);
    return std::nullopt;
}

std::optional<std::string> check_body(const ComponentBlueprint& data) {
    if (auto why = one_of(data, "bodyType", {"dynamic", "kinematic", "static"})) return why;
    return not_negative(data, {"linear_damping", "angular_damping"});
}

// The cheap word and sign checks come first; the points are examined once the shape is known to be
// a polygon. Points given with a box or a circle are therefore not looked at.
std::optional<std::string> check_collider(const ComponentBlueprint& data) {
    if (auto why = one_of(data, "shape", {"box", "circle", "polygon"})) return why;
    if (auto why = not_negative(data, {"radius", "density", "friction", "restitution"})) return why;
    const auto* shape = given<std::string>(data, "shape");
    if (shape && *shape == "polygon") {
        const auto* points = given<std::vector<float>>(data, "points");
        // Points that were left out are handed over as an empty list, so polygon_problem judges a
        // missing list and an empty one alike.
        if (auto why = polygon_problem(points ? *points : std::vector<float>{})) return fmt::format("points: {}", *why);
    }
    return std::nullopt;
}

// Unlike the collider's check, this one looks at the count of the numbers and not at the outline
// they form, because these points are for drawing.
std::optional<std::string> check_shape(const ComponentBlueprint& data) {
    if (auto why = one_of(data, "kind", {"rect", "circle", "polygon"})) return why;
    const auto* kind = given<std::string>(data, "kind");
    if (kind && *kind == "polygon") {
        const auto* points = given<std::vector<float>>(data, "points");
        const std::size_t n = points ? points->size() : 0;
        // The odd count is refused because points come as x, y pairs. With 7 numbers the first
        // test fails, with 4 the second does since that is two points, and 6 pass as a triangle. A
        // polygon without points counts as 0 and is refused as well.
        if (n % 2 != 0 || n < 6)
            return fmt::format("points: a polygon needs at least 3 points as pairs x, y, not {} numbers", n);
    }
    return std::nullopt;
}

// DragArea::along treats whatever is not "x" as vertical, so without this check a mistyped axis
// would quietly drag the wrong way.
std::optional<std::string> check_drag_area(const ComponentBlueprint& data) { return one_of(data, "axis", {"x", "y"}); }

// Hands the lines one by one to Animator's own checks, so the syntax is defined in one place.
// Transitions go before effects, and the first bad line ends the check.
std::optional<std::string> check_animator(const ComponentBlueprint& data) {
    if (const auto* lines = given<std::vector<std::string>>(data, "transitions"))
        for (const auto& line : *lines)
            if (auto why = Animator::transition_problem(line)) return why;
    if (const auto* lines = given<std::vector<std::string>>(data, "effects"))
        for (const auto& line : *lines)
            if (auto why = Animator::effect_problem(line)) return why;
    return std::nullopt;
}

}  // namespace

// The strings given to field and op are the names that data uses, and they are independent of the
// C++ members: "bodyType" is stored in Body::type. Renaming a string breaks existing data, while
// renaming a member does not. A new field of a component has to be added here before data can set
// it, and in its validator if its values are restricted.
void register_engine_types(TypeRegistry& t) {
    t.add<Body>()
        .field("bodyType", &Body::type)
        .field("gravity_scale", &Body::gravity_scale)
        .field("fixed_rotation", &Body::fixed_rotation)
        .field("linear_damping", &Body::linear_damping)
        .field("angular_damping", &Body::angular_damping)
        .field("bullet", &Body::bullet)
        .validate(check_body);
    t.add<Collider>()
        .field("shape", &Collider::shape)
        .field("size", &Collider::size)
        .field("radius", &Collider::radius)
        .field("offset", &Collider::offset)
        .field("points", &Collider::points)
        .field("trigger", &Collider::trigger)
        .field("density", &Collider::density)
        .field("friction", &Collider::friction)
        .field("restitution", &Collider::restitution)
        .validate(check_collider);
    t.add<Animator>()
        .field("initial", &Animator::initial)
        .field("transitions", &Animator::transitions)
        .field("effects", &Animator::effects)
        .field("state", &Animator::state)
        .field("enabled", &Animator::enabled)
        .op("SetTrigger", &Animator::SetTrigger)
        .op("ResetTrigger", &Animator::ResetTrigger)
        .validate(check_animator);
    t.add<AudioSource>()
        .field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("loop", &AudioSource::loop)
        .field("play_on_awake", &AudioSource::play_on_awake)
        .field("length", &AudioSource::length)
        .field("state", &AudioSource::state)
        .op("Play", &AudioSource::Play)
        .op("Pause", &AudioSource::Pause)
        .op("UnPause", &AudioSource::UnPause)
        .op("Stop", &AudioSource::Stop);
    // playing and emitted are running state as well as fields. Data that sets playing with
    // play_on_awake off starts the steady rate without the opening burst, and a starting value of
    // emitted shifts the scatter, because Emit numbers its particles from it.
    t.add<ParticleEffect>()
        .field("play_on_awake", &ParticleEffect::play_on_awake)
        .field("burst", &ParticleEffect::burst)
        .field("rate", &ParticleEffect::rate)
        .field("lifetime", &ParticleEffect::lifetime)
        .field("speed", &ParticleEffect::speed)
        .field("spread", &ParticleEffect::spread)
        .field("size", &ParticleEffect::size)
        .field("gravity", &ParticleEffect::gravity)
        .field("color", &ParticleEffect::color)
        .field("playing", &ParticleEffect::playing)
        .field("emitted", &ParticleEffect::emitted)
        .op("Play", &ParticleEffect::Play)
        .op("Stop", &ParticleEffect::Stop)
        .op("Emit", &ParticleEffect::Emit);
    t.add<Line>()
        .field("start", &Line::start)
        .field("end", &Line::end)
        .field("width", &Line::width)
        .field("color", &Line::color);
    t.add<Shape>()
        .field("kind", &Shape::kind)
        .field("size", &Shape::size)
        .field("radius", &Shape::radius)
        .field("points", &Shape::points)
        .field("offset", &Shape::offset)
        .field("fill", &Shape::fill)
        .field("outline", &Shape::outline)
        .field("outline_width", &Shape::outline_width)
        .field("corner", &Shape::corner)
        .field("visible", &Shape::visible)
        .validate(check_shape);
    t.add<Camera>().field("size", &Camera::size).field("background", &Camera::background);
    t.add<Canvas>().field("order", &Canvas::order);
    t.add<UiRect>().field("size", &UiRect::size);
    // Has no fields to list; adding the type is what lets an object carry the mark.
    t.add<UiMask>();
    t.add<Button>()
        .field("onClick", &Button::onClick)
        .field("interactable", &Button::interactable)
        .op("Press", &Button::Press);
    // The Number kind goes with onValueChanged, whose argument-less calls receive the new value.
    // SetWithoutNotify is not registered as an operation, so bound calls reach the slider through
    // Set, which notifies.
    t.add<Slider>()
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::value)
        .field("interactable", &Slider::interactable)
        .field("onValueChanged", &Slider::onValueChanged)
        .op("Set", &Slider::Set)
        .passes_to_bound_calls(OpKind::Number);
    t.add<Image>()
        .field("color", &Image::color)
        .field("fillAmount", &Image::fillAmount)
        .field("visible", &Image::visible);
    t.add<Text>()
        .field("text", &Text::text)
        .field("color", &Text::color)
        .field("fontSize", &Text::fontSize)
        .field("align", &Text::align)
        .field("bold", &Text::bold);
    // Here the value passed on to argument-less calls is the entered text, hence the Text kind
    // instead of Number.
    t.add<InputField>()
        .field("text", &InputField::text)
        .field("hint", &InputField::hint)
        .field("characterLimit", &InputField::characterLimit)
        .field("onEndEdit", &InputField::onEndEdit)
        .op("Type", &InputField::Type)
        .passes_to_bound_calls(OpKind::Text);
    // Drag is the registered operation. The pointer methods stay out of the registry, since they
    // are reported by the input layer and keep a gesture's state between calls.
    t.add<DragArea>()
        .field("axis", &DragArea::axis)
        .field("onDrag", &DragArea::onDrag)
        .op("Drag", &DragArea::Drag)
        .passes_to_bound_calls(OpKind::Number)
        .validate(check_drag_area);
    t.add<TapArea>()
        .field("size", &TapArea::size)
        .field("offset", &TapArea::offset)
        .field("onTap", &TapArea::onTap)
        .op("Tap", &TapArea::Tap);
}

}  // namespace korvalin
