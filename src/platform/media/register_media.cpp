// Registers the engine's own component types with their reflected fields.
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

void register_engine_types(TypeRegistry& t) {
    t.add<Body>()
        .field("bodyType", &Body::type)
        .field("gravity_scale", &Body::gravity_scale)
        .field("fixed_rotation", &Body::fixed_rotation)
        .field("linear_damping", &Body::linear_damping)
        .field("angular_damping", &Body::angular_damping)
        .field("bullet", &Body::bullet);
    t.add<Collider>()
        .field("shape", &Collider::shape)
        .field("size", &Collider::size)
        .field("radius", &Collider::radius)
        .field("offset", &Collider::offset)
        .field("points", &Collider::points)
        .field("trigger", &Collider::trigger)
        .field("density", &Collider::density)
        .field("friction", &Collider::friction)
        .field("restitution", &Collider::restitution);
    t.add<Animator>()
        .field("initial", &Animator::initial)
        .field("transitions", &Animator::transitions)
        .field("effects", &Animator::effects)
        .field("state", &Animator::state)
        .op("SetTrigger", &Animator::SetTrigger)
        .op("ResetTrigger", &Animator::ResetTrigger);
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
        .field("visible", &Shape::visible);
    t.add<Camera>().field("size", &Camera::size).field("background", &Camera::background);
    t.add<Canvas>().field("order", &Canvas::order);
    t.add<UiRect>().field("size", &UiRect::size);
    t.add<Button>().field("onClick", &Button::onClick).field("interactable", &Button::interactable).op("Press", &Button::Press);
    t.add<Slider>()
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::value)
        .field("interactable", &Slider::interactable)
        .field("onValueChanged", &Slider::onValueChanged)
        .op("Set", &Slider::Set);
    t.add<Image>().field("color", &Image::color).field("fillAmount", &Image::fillAmount).field("visible", &Image::visible);
    t.add<Text>()
        .field("text", &Text::text)
        .field("color", &Text::color)
        .field("fontSize", &Text::fontSize)
        .field("align", &Text::align)
        .field("bold", &Text::bold);
    t.add<InputField>()
        .field("text", &InputField::text)
        .field("placeholder", &InputField::placeholder)
        .field("characterLimit", &InputField::characterLimit)
        .field("onEndEdit", &InputField::onEndEdit)
        .op("Type", &InputField::Type);
    t.add<TapArea>().field("size", &TapArea::size).field("offset", &TapArea::offset).field("onTap", &TapArea::onTap).op("Tap", &TapArea::Tap);
}

}  // namespace korvalin
