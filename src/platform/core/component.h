#pragma once
// The base of every behaviour component. The engine calls its hooks:
//   Awake    when the component is created (with its scene or its copy),
//   Start    before its first Update, after every Awake of its scene,
//   Update   each frame while its object is active,
//   OnTriggerEnter / OnTriggerStay / OnTriggerExit with the other object,
//   OnDestroy when its object is destroyed or its scene ends.
#include <functional>
#include <string_view>

#include "platform/core/game_object.h"
#include "platform/core/routine.h"
#include "platform/core/timers.h"
#include "platform/core/value.h"

namespace korvalin {

class Engine;
class World;
class Log;
class Random;
class SaveStore;
struct GameTime;
struct TypeInfo;

class Component {
public:
    virtual ~Component() = default;
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnTriggerEnter(GameObject& /*other*/) {}
    virtual void OnTriggerStay(GameObject& /*other*/) {}
    virtual void OnTriggerExit(GameObject& /*other*/) {}
    virtual void OnDestroy() {}

    GameObject& object() const { return *object_; }
    Engine& engine() const { return *engine_; }
    const TypeInfo& type() const { return *type_; }
    bool started() const { return started_; }

    // Services, reached through the engine.
    World& world() const;
    Log& log() const;
    Random& random() const;
    SaveStore& store() const;
    const GameTime& time() const;

    // Routines and timers belong to this component and end with it.
    RoutineHandle start_routine(Routine routine);
    void stop_routine(RoutineHandle handle);
    bool routine_running(RoutineHandle handle) const;
    void stop_all_routines();
    // Calls `fn` after `first_delay` seconds of game time, then every `period`.
    TimerHandle repeat(double first_delay, double period, std::function<void()> fn);
    TimerHandle after(double delay, std::function<void()> fn);
    void cancel(TimerHandle handle);

    // A template copy is made at once (Awake now, Start before its first
    // Update); destruction is deferred to the end of the frame.
    ObjectRef instantiate(const TemplateRef& what, Vec3 position, float rotation = 0, GameObject* parent = nullptr);
    void destroy(GameObject& target);

private:
    friend class Engine;
    GameObject* object_ = nullptr;
    Engine* engine_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool started_ = false;
    bool awoken_ = false;
    bool used_routines_ = false;  // lets destruction skip the routine and timer lists
};

namespace detail {
template <class T>
Ref<T> make_ref(const ObjectRef& object) {
    GameObject* o = object.get();
    return Ref<T>(object, o ? o->get<T>() : nullptr);
}
}  // namespace detail

}  // namespace korvalin
