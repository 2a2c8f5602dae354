/*
 * Carries out scene changes in two stages: a request is only noted in pending_, and
 * apply_pending() acts on it at the end of a frame. load_now() skips the request but refuses to
 * work inside a frame. Both routes end in replace_scene(), which clears the old scene, tells the
 * observers and builds the new one. A refused request is logged and kept in last_error_, while
 * load_now() lets the exception reach its caller.
 */
#include "platform/core/scene_manager.h"

#include <fmt/format.h>

#include <stdexcept>

#include "platform/core/engine.h"

namespace korvalin {

// There is one pending slot, so a later request replaces an earlier one.
void SceneManager::load(const std::string& name) { pending_ = Pending{name, 0}; }

void SceneManager::load(int build_index) {
    const auto& order = engine_.assets().scene_order();
    if (build_index < 0 || static_cast<std::size_t>(build_index) >= order.size()) {
        last_error_ = fmt::format("no scene with build index {}", build_index);
        engine_.log().error(last_error_);
        return;
    }
    load(order[static_cast<std::size_t>(build_index)]);
}

// With 1 frame left, the first apply_pending() parses the data and the second one switches.
void SceneManager::load_in_background(const std::string& name) { pending_ = Pending{name, 1}; }

int SceneManager::active_index() const {
    const auto& order = engine_.assets().scene_order();
    for (std::size_t i = 0; i < order.size(); ++i)
        if (order[i] == active_) return static_cast<int>(i);
    return -1;
}

void SceneManager::apply_pending() {
    if (!pending_) return;
    if (pending_->frames_left > 0) {
        --pending_->frames_left;
        // Parse now, so that the switch next frame is quick and a bad file is found early.
        try {
            engine_.assets().scene(pending_->name);
        } catch (const LoadError& e) {
            last_error_ = e.what();
            engine_.log().error(last_error_);
            pending_.reset();
        }
        return;
    }
    const std::string name = pending_->name;
    // Cleared before the switch, so that a load() asked for by an observer stays pending instead
    // of being wiped.
    pending_.reset();
    try {
        replace_scene(*engine_.assets().scene(name));
    } catch (const LoadError& e) {
        last_error_ = e.what();
        engine_.log().error(last_error_);
    }
}

void SceneManager::refuse_inside_a_frame() const {
    if (engine_.in_frame())
        throw std::logic_error("a scene cannot be loaded at once during a frame; ask for it with load()");
}

void SceneManager::load_now(const std::string& name) {
    refuse_inside_a_frame();
    // Check the data first: a refused scene leaves the current one standing.
    auto blueprint = engine_.assets().scene(name);
    replace_scene(*blueprint);
}

void SceneManager::load_now(const SceneBlueprint& scene) {
    refuse_inside_a_frame();
    replace_scene(scene);
}

void SceneManager::replace_scene(const SceneBlueprint& scene) {
    engine_.clear_scene();
    // Set before the observers run, so active_name() already gives them the new scene.
    active_ = scene.name;
    // A copy: an observer may add or remove observers while it is told.
    const auto observers = build_observers_;
    for (const auto& [key, observer] : observers) observer(scene.name);
    engine_.build_scene(scene);
}

int SceneManager::add_build_observer(BuildObserver observer) {
    // Keys only rise, so a key kept after its removal does not take off a later observer.
    const int key = next_observer_key_++;
    build_observers_.emplace_back(key, std::move(observer));
    return key;
}

void SceneManager::remove_build_observer(int key) {
    std::erase_if(build_observers_, [key](const auto& entry) { return entry.first == key; });
}

}  // namespace korvalin
