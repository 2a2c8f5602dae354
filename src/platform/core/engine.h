#pragma once
// The engine: owns the objects, time, routines, timers, physics, scenes,
// assets, services and the game's own state, and runs the frame in a fixed order:
//   1. the clock: game time by the real step times the time scale, real time by the real step;
//      then the services' tick (ad placements load, due notifications are shown)
//   2. Start of every component created before this frame
//   3. physics steps (fixed step) with their trigger callbacks
//   4. Update of every started component on an active object
//   5. repeating and one-shot timers
//   6. routines whose wait is over
//   7. destruction of everything destroyed during the frame
//   8. a requested scene change
// Control handlers (taps, presses) run between frames, before step 1.
// A failure thrown from a hook, a bound call, a timer or a routine is logged
// with its component and object, and the frame goes on.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/assets.h"
#include "platform/core/component.h"
#include "platform/core/game_state.h"
#include "platform/core/game_time.h"
#include "platform/core/physics_port.h"
#include "platform/core/reflection.h"
#include "platform/core/routine.h"
#include "platform/core/scene_manager.h"
#include "platform/core/services.h"
#include "platform/core/timers.h"
#include "platform/core/world.h"

namespace korvalin {

class Physics;
class SaveStore;

// Runs the frames its own way for a while (a replay being recorded or
// watched): Engine::frame hands it each frame, and the frames it runs itself
// with Engine::frame are the engine's own.
class FrameTaker {
public:
    virtual ~FrameTaker() = default;
    virtual void take_frame(float real_seconds) = 0;
};

struct EngineConfig {
    std::filesystem::path assets;
    std::function<void(TypeRegistry&)> register_types;  // the game's components
    std::uint64_t seed = 1;
};

class Engine final : public WorldListener {
public:
    explicit Engine(EngineConfig config);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Runs one frame of `real_seconds` (scaled by the time scale for game time).
    void frame(float real_seconds);
    // True while frame() runs: the lists it walks must not be rebuilt under it.
    bool in_frame() const { return in_frame_; }
    // From now on frame() hands each frame to `taker` (none: runs it itself).
    void set_frame_taker(FrameTaker* taker) { frame_taker_ = taker; }

    World& world() { return world_; }
    const World& world() const { return world_; }
    GameTime& time() { return time_; }
    const GameTime& time() const { return time_; }
    void set_time_scale(float scale) { time_.scale = scale; }
    float time_scale() const { return time_.scale; }
    Services& services() { return services_; }
    // The game's own values that outlive scenes (one of each type).
    GameState& state() { return state_; }
    Log& log() { return services_.log; }
    Random& random() { return services_.random; }
    RoutineScheduler& routines() { return routines_; }
    TimerService& timers() { return timers_; }
    // The physics layer's own interface. A template so that the core needs
    // only the name: it is instantiated where platform/physics/physics.h is
    // included, and make_physics always makes a Physics.
    template <class P = Physics>
    P& physics() {
        return static_cast<P&>(*physics_);
    }
    SceneManager& scenes() { return scenes_; }
    AssetLibrary& assets() { return assets_; }
    const TypeRegistry& types() const { return types_; }

    void set_store(SaveStore* store) { store_ = store; }
    SaveStore& store() const;
    bool has_store() const { return store_ != nullptr; }

    // A copy of a template: Awake runs at once, Start before its first Update.
    GameObject& instantiate(const ObjectBlueprint& blueprint, Vec3 position, float rotation,
                            GameObject* parent = nullptr);
    GameObject& instantiate(const TemplateRef& what, Vec3 position, float rotation, GameObject* parent = nullptr);
    // Builds a whole scene's objects (the scene manager's part of a load).
    void build_scene(const SceneBlueprint& scene);
    // Destroys every object not marked to survive, at once.
    void clear_scene();

    // An empty object (tools and tests).
    GameObject& create_object(std::string name, GameObject* parent = nullptr);
    // Adds a component: Awake runs at once, Start before its first Update.
    template <class T>
    T& add_component(GameObject& object) {
        const TypeInfo* type = types_.find(std::type_index(typeid(T)));
        if (!type) throw std::logic_error("component type is not registered");
        return static_cast<T&>(add_component(object, *type));
    }
    Component& add_component(GameObject& object, const TypeInfo& type);

    // A control's bound call, as a tap or press runs it. False when the
    // target or its operation is gone.
    bool invoke(const Binding& binding);
    bool invoke(GameObject& target, std::string_view component, std::string_view operation, const OpArgument& arg);

    // Calls a component hook, logging instead of propagating a failure.
    template <class Fn>
    void guarded(Component& c, const char* hook, Fn&& fn);

    // WorldListener
    void on_deactivated(GameObject& object) override;
    void on_destroying(GameObject& object) override;

private:
    EngineConfig config_;
    GameTime time_;
    Services services_;
    GameState state_;
    TypeRegistry types_;
    World world_;
    RoutineScheduler routines_;
    TimerService timers_;
    std::unique_ptr<PhysicsPort> physics_;
    AssetLibrary assets_;
    SceneManager scenes_;
    SaveStore* store_ = nullptr;
    bool in_frame_ = false;
    FrameTaker* frame_taker_ = nullptr;
    bool taking_frame_ = false;
    void run_frame(float real_seconds);
    std::vector<std::pair<ObjectRef, Component*>> pending_start_;
    // Components whose object was inactive when their Start was due: looked
    // at again only after some object has become active.
    std::vector<std::pair<ObjectRef, Component*>> parked_start_;
    std::uint64_t activations_seen_ = 0;
    std::vector<std::pair<ObjectRef, Component*>> updatables_;  // started components with an Update

    Component& attach(GameObject& object, std::unique_ptr<Component> component, const TypeInfo* type);
    void build(const ObjectBlueprint& blueprint, GameObject* parent,
               std::vector<std::pair<const ObjectBlueprint*, GameObject*>>& made, std::vector<Component*>& awake);
    void apply_references(const std::vector<std::pair<const ObjectBlueprint*, GameObject*>>& made);
    void run_starts();
    void run_updates();
    void report(Component& c, const char* hook, const std::string& what);
};

void register_engine_types(TypeRegistry& types);

template <class Fn>
void Engine::guarded(Component& c, const char* hook, Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        report(c, hook, e.what());
    } catch (...) {
        report(c, hook, "an exception that is not a std::exception");
    }
}

}  // namespace korvalin
