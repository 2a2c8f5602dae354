/*
 * Forwards a component's requests to the engine's services, with the component itself as owner of
 * its routines and timers. The engine pointer starts out null and only Engine can set it, so none
 * of these calls may be made from a component's constructor.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"

namespace korvalin {

World& Component::world() const { return engine_->world(); }
Log& Component::log() const { return engine_->log(); }
Random& Component::random() const { return engine_->random(); }
SaveStore& Component::store() const { return engine_->store(); }
const GameTime& Component::time() const { return engine_->time(); }

RoutineHandle Component::start_routine(Routine routine) {
    // Destruction skips the routine and timer lists unless this is set, so each call that adds to
    // them must set it.
    used_routines_ = true;
    return engine_->routines().start(this, std::move(routine));
}
void Component::stop_routine(RoutineHandle handle) { engine_->routines().stop(handle); }
bool Component::routine_running(RoutineHandle handle) const { return engine_->routines().running(handle); }
void Component::stop_all_routines() { engine_->routines().stop_all(this); }

TimerHandle Component::repeat(double first_delay, double period, std::function<void()> fn) {
    used_routines_ = true;
    return engine_->timers().add(this, first_delay, period, std::move(fn));
}
TimerHandle Component::after(double delay, std::function<void()> fn) {
    used_routines_ = true;
    // A period of 0 marks a timer that does not repeat.
    return engine_->timers().add(this, delay, 0, std::move(fn));
}
void Component::cancel(TimerHandle handle) { engine_->timers().cancel(handle); }

ObjectRef Component::instantiate(const TemplateRef& what, Vec3 position, float rotation, GameObject* parent) {
    // An empty template field is not fatal: it logs a warning, and the caller gets an empty
    // reference.
    if (!what.blueprint) {
        log().warning("a template field is empty: nothing created");
        return {};
    }
    return engine_->instantiate(what, position, rotation, parent).ref();
}

void Component::destroy(GameObject& target) { world().destroy(target); }

}  // namespace korvalin
