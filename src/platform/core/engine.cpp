/*
 * Runs one game's frames and carries its components from creation to destruction. A component
 * built from a blueprint or added directly gets its Awake at once and is queued; the start step
 * calls its Start and, if its type has an Update, puts it on the update list. These lists pair an
 * object reference with a bare component pointer, and the reference is checked before the pointer
 * is used, because the object owns the component. The world calls back here when an object is
 * deactivated or destroyed, so that routines, timers, physics and queues let go of it.
 */
#include "platform/core/engine.h"

#include <fmt/format.h>

#include <stdexcept>
#include <unordered_map>

namespace korvalin {

// Members are initialised in the header's order: time_ exists before the services, routines and
// timers that receive it, while make_physics gets an engine whose assets_ and scenes_ are not
// constructed yet.
Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      services_(time_),
      routines_(time_),
      timers_(time_),
      physics_(make_physics(*this)),
      assets_(config_.assets, types_),
      scenes_(*this) {
    services_.random.seed(config_.seed);
    register_engine_types(types_);
    if (config_.register_types) config_.register_types(types_);
    world_.set_listener(this);
    // A failure in a routine or a timer is logged with its component and object; the frame goes on.
    auto report_failure = [this](const char* what, Component* owner, std::exception_ptr e) {
        std::string why = "an exception that is not a std::exception";
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            why = ex.what();
        } catch (...) {
        }
        if (owner) report(*owner, what, why);
        else log().error(fmt::format("{} failed: {}", what, why));
    };
    routines_.on_error = [report_failure](Component* owner, std::exception_ptr e) {
        report_failure("a routine", owner, e);
    };
    timers_.on_error = [report_failure](Component* owner, std::exception_ptr e) {
        report_failure("a timer", owner, e);
    };
}

// Members are destroyed in reverse order, so world_ outlives routines_, timers_ and physics_.
// Clearing the listener first keeps the world's teardown from calling into them.
Engine::~Engine() { world_.set_listener(nullptr); }

SaveStore& Engine::store() const {
    if (!store_) throw std::logic_error("the engine has no save store");
    return *store_;
}

void Engine::frame(float real_seconds) {
    // A frame() call made by the taker itself finds taking_frame_ set and falls through to
    // run_frame. A call from inside a running frame also skips the taker, and run_frame rejects
    // it.
    if (frame_taker_ && !taking_frame_ && !in_frame_) {
        taking_frame_ = true;
        struct TakenEnd {
            bool& flag;
            ~TakenEnd() { flag = false; }
        } taken_end{taking_frame_};
        frame_taker_->take_frame(real_seconds);
        return;
    }
    run_frame(real_seconds);
}

void Engine::run_frame(float real_seconds) {
    if (in_frame_) throw std::logic_error("a frame was started inside a frame");
    in_frame_ = true;
    // The destructor clears the flag even when a step throws; otherwise every later frame would be
    // refused as nested.
    struct FrameEnd {
        bool& flag;
        ~FrameEnd() { flag = false; }
    } frame_end{in_frame_};
    time_.advance(real_seconds);
    services_.tick(time_);
    run_starts();
    physics_->advance(time_.delta);
    run_updates();
    timers_.fire_due();
    routines_.resume_due();
    world_.flush_destroyed();
    // Comes last because a scene change may rebuild the lists that the steps above walk.
    scenes_.apply_pending();
}

void Engine::run_starts() {
    // A component on an inactive object waits, parked, until its object is
    // first active. The parked ones are older than every one pending now, so
    // they go first, as they came first; they are looked at again only when
    // some object has become active since (menus hold many hidden panels).
    // Components added by these Starts are appended past `n` and wait for
    // the next frame.
    if (world_.activations() != activations_seen_) {
        activations_seen_ = world_.activations();
        pending_start_.insert(pending_start_.begin(), parked_start_.begin(), parked_start_.end());
        parked_start_.clear();
    }
    const std::size_t n = pending_start_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Copied, not referenced: a Start that adds components can make pending_start_ reallocate.
        const auto entry = pending_start_[i];
        GameObject* o = entry.first.get();
        if (!o) continue;
        if (!o->active_in_hierarchy()) {
            parked_start_.push_back(entry);
            continue;
        }
        Component* c = entry.second;
        c->started_ = true;
        // Listed before Start runs, so a component whose Start throws still gets its Updates, the
        // first of them in this same frame.
        if (c->type().has_update) updatables_.push_back({entry.first, c});
        guarded(*c, "Start", [c] { c->Start(); });
    }
    // Drops just the entries visited. With 3 unparked and 2 pending, n is 5; if a Start adds one
    // more, that sixth entry remains for the next frame.
    pending_start_.erase(pending_start_.begin(), pending_start_.begin() + static_cast<std::ptrdiff_t>(n));
}

void Engine::run_updates() {
    // Only components with an Update of their own are visited, in the order they started.
    const std::size_t n = updatables_.size();
    // Dead entries are only noted during the walk, since erasing there would shift the ones still
    // to come. Entries of inactive objects stay and resume when the object is active again.
    bool any_gone = false;
    for (std::size_t i = 0; i < n; ++i) {
        auto& [ref, c] = updatables_[i];
        GameObject* o = world_.get(ref.id());  // the world's own lookup, inline: this runs for every component
        if (!o) {
            any_gone = true;
            continue;
        }
        if (o->active_in_hierarchy()) guarded(*c, "Update", [component = c] { component->Update(); });
    }
    if (any_gone) std::erase_if(updatables_, [](const auto& u) { return !u.first; });
}

void Engine::report(Component& c, const char* hook, const std::string& what) {
    log().error(fmt::format("{} on \"{}\" failed in {}: {}", c.type().name, c.object().name(), hook, what));
}

// Sets the back pointers before any hook can run, and leaves Awake to the caller. The returned
// reference stays valid as components_ grows, because only the owning pointers move.
Component& Engine::attach(GameObject& object, std::unique_ptr<Component> component, const TypeInfo* type) {
    if (!type) throw std::logic_error("component type is not registered");
    component->object_ = &object;
    component->engine_ = this;
    component->type_ = type;
    Component& c = *component;
    object.components_.push_back(std::move(component));
    return c;
}

Component& Engine::add_component(GameObject& object, const TypeInfo& type) {
    Component& c = attach(object, type.create(), &type);
    // Set before the call, so OnDestroy runs later even if Awake throws.
    c.awoken_ = true;
    guarded(c, "Awake", [&c] { c.Awake(); });
    pending_start_.push_back({object.ref(), &c});
    return c;
}

GameObject& Engine::create_object(std::string name, GameObject* parent) {
    return world_.create(std::move(name), parent);
}

// Creates the object, then its children, depth first, running no hooks. The first entry in `made`
// is therefore the topmost object, which instantiate relies on.
void Engine::build(const ObjectBlueprint& blueprint, GameObject* parent,
                   std::vector<std::pair<const ObjectBlueprint*, GameObject*>>& made, std::vector<Component*>& awake) {
    GameObject& o = world_.create(blueprint.name, parent);
    o.tag_ = blueprint.tag;
    o.active_ = blueprint.active;
    // An active blueprint under an inactive parent gets active_ true but hierarchy_active_ false.
    o.hierarchy_active_ = blueprint.active && (!parent || parent->active_in_hierarchy());
    o.survives_ = blueprint.survive && !parent;
    o.local_ = blueprint.transform;
    made.push_back({&blueprint, &o});
    for (const auto& cs : blueprint.components) {
        Component& c = attach(o, cs.type->create(), cs.type);
        // Fields with paths refer to other objects, which may not exist yet; apply_references
        // fills them once the whole tree is built.
        for (const auto& f : cs.fields)
            if (f.paths.empty()) f.field->set(c, f.value);
        awake.push_back(&c);
    }
    for (const auto& child : blueprint.children) build(*child, &o, made, awake);
}

// Turns blueprint targets into the objects made from them in this same build. A null target, or
// one outside the build, becomes an empty reference.
void Engine::apply_references(const std::vector<std::pair<const ObjectBlueprint*, GameObject*>>& made) {
    std::unordered_map<const ObjectBlueprint*, GameObject*> map(made.begin(), made.end());
    auto object_for = [&map](const ObjectBlueprint* s) -> ObjectRef {
        if (!s) return {};
        auto it = map.find(s);
        return it == map.end() ? ObjectRef{} : ObjectRef(it->second);
    };
    for (const auto& [blueprint, object] : made) {
        for (std::size_t ci = 0; ci < blueprint->components.size(); ++ci) {
            const ComponentBlueprint& cs = blueprint->components[ci];
            // The indexes match because build attached the components in blueprint order and no
            // Awake has yet had the chance to add others.
            Component& c = *object->components_[ci];
            for (const auto& f : cs.fields) {
                if (f.paths.empty()) continue;
                switch (f.field->kind) {
                    case FieldKind::Object:
                    case FieldKind::ComponentRef: f.field->set(c, object_for(f.targets.at(0))); break;
                    case FieldKind::ObjectList: {
                        std::vector<ObjectRef> list;
                        for (const auto* t : f.targets) list.push_back(object_for(t));
                        f.field->set(c, list);
                        break;
                    }
                    case FieldKind::Bindings: {
                        // Works on a copy, so the blueprint stays unchanged for the next instance.
                        // Binding i takes target i, and at() throws if there are fewer targets
                        // than bindings.
                        std::vector<Binding> list = f.bindings;
                        for (std::size_t i = 0; i < list.size(); ++i) list[i].target = object_for(f.targets.at(i));
                        f.field->set(c, list);
                        break;
                    }
                    default: break;
                }
            }
        }
    }
}

GameObject& Engine::instantiate(const ObjectBlueprint& blueprint, Vec3 position, float rotation, GameObject* parent) {
    std::vector<std::pair<const ObjectBlueprint*, GameObject*>> made;
    std::vector<Component*> awake;
    build(blueprint, parent, made, awake);
    GameObject& root = *made.front().second;
    // Placement and references are settled before the first Awake, so hooks see the final values.
    // The position is in world space even when a parent is given.
    root.set_position(position);
    root.set_rotation(rotation);
    apply_references(made);
    for (Component* c : awake) {
        c->awoken_ = true;
        guarded(*c, "Awake", [c] { c->Awake(); });
        pending_start_.push_back({c->object().ref(), c});
    }
    return root;
}

GameObject& Engine::instantiate(const TemplateRef& what, Vec3 position, float rotation, GameObject* parent) {
    if (!what.blueprint) throw std::logic_error(fmt::format("template \"{}\" is not loaded", what.name));
    return instantiate(*what.blueprint, position, rotation, parent);
}

void Engine::build_scene(const SceneBlueprint& scene) {
    std::vector<std::pair<const ObjectBlueprint*, GameObject*>> made;
    std::vector<Component*> awake;
    // The scene's root is only a container: no object is made for it, and its children become
    // parentless objects. Sharing one `made` list lets references cross between them.
    for (const auto& root : scene.root->children) build(*root, nullptr, made, awake);
    apply_references(made);
    // Every object of the scene exists before the first Awake runs.
    for (Component* c : awake) {
        c->awoken_ = true;
        guarded(*c, "Awake", [c] { c->Awake(); });
        pending_start_.push_back({c->object().ref(), c});
    }
}

void Engine::clear_scene() {
    for (GameObject* root : world_.roots())
        if (!root->survives_scene_load()) world_.destroy(*root);
    world_.flush_destroyed();
    // The lists keep no entry of what went: a replay hands the object ids
    // out again from its recording, and a stale entry must not find a new object.
    const auto gone = [](const std::pair<ObjectRef, Component*>& entry) { return !entry.first; };
    std::erase_if(updatables_, gone);
    std::erase_if(pending_start_, gone);
    std::erase_if(parked_start_, gone);
}

// True means the operation was found and called, even if it threw, since guarded logs the failure.
bool Engine::invoke(GameObject& target, std::string_view component, std::string_view operation, const OpArgument& arg) {
    Component* c = target.get(component);
    if (!c) return false;
    const OperationInfo* op = c->type().operation(operation);
    if (!op) return false;
    guarded(*c, "a bound call", [&] { op->call(*c, arg); });
    return true;
}

bool Engine::invoke(const Binding& b) {
    GameObject* target = b.target.get();
    if (!target) return false;
    // Stays at its default when the binding holds neither a float nor a string.
    OpArgument arg;
    if (const auto* f = std::get_if<float>(&b.argument)) arg = *f;
    if (const auto* s = std::get_if<std::string>(&b.argument)) arg = *s;
    return invoke(*target, b.component, b.operation, arg);
}

// Stops routines but leaves timers alone; those are cancelled only on destruction.
void Engine::on_deactivated(GameObject& object) {
    for (auto& c : object.components_)
        if (c->used_routines_) routines_.stop_all(c.get());
    physics_->end_contacts(object);
}

void Engine::on_destroying(GameObject& object) {
    for (auto& c : object.components_) {
        Component* comp = c.get();
        // Runs before the cleanup below, so the hook still has its routines, timers and physics.
        // Components that never reached Awake are skipped.
        if (comp->awoken_) guarded(*comp, "OnDestroy", [comp] { comp->OnDestroy(); });
        if (comp->used_routines_) {
            routines_.stop_all(comp);
            timers_.cancel_all(comp);
        }
    }
    physics_->remove(object);
    // Matches by id, leaving other objects' entries in order. updatables_ is not touched here;
    // run_updates and clear_scene prune it.
    std::erase_if(pending_start_, [&object](const auto& p) { return p.first.id() == object.id(); });
    std::erase_if(parked_start_, [&object](const auto& p) { return p.first.id() == object.id(); });
}

}  // namespace korvalin
