#pragma once
// Scene changes: requested at any time, carried out at the end of the frame.
// A load replaces every object except those marked to survive.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvalin {

class Engine;
struct SceneBlueprint;

class SceneManager {
public:
    explicit SceneManager(Engine& engine) : engine_(engine) {}

    void load(const std::string& name);  // at the end of this frame
    void load(int build_index);
    void load_in_background(const std::string& name);  // ready one frame later
    const std::string& active_name() const { return active_; }
    int active_index() const;
    bool loading() const { return pending_.has_value(); }

    // The engine calls this at the end of each frame.
    void apply_pending();
    // Loads at once, between frames only (the scenario runner, tools and
    // start-up); throws LoadError. During a frame (from a hook, a timer or a
    // routine) it throws std::logic_error and changes nothing: the frame is
    // walking the lists a load rebuilds. Game code asks with load().
    void load_now(const std::string& name);
    // Loads an already parsed scene at once (fixture scenes read from any file).
    void load_now(const SceneBlueprint& scene);

    // Called on every load once the old scene is gone and before the new one
    // is built (the replay recorders start there), in the order added. The
    // key returned takes the observer off again.
    using BuildObserver = std::function<void(const std::string& scene)>;
    int add_build_observer(BuildObserver observer);
    void remove_build_observer(int key);

    // The last refused load, for the game's log and the scenario runner.
    const std::string& last_error() const { return last_error_; }

private:
    struct Pending {
        std::string name;
        int frames_left;
    };
    void refuse_inside_a_frame() const;
    // The load itself: the frame's end (a requested change) and load_now.
    void replace_scene(const SceneBlueprint& scene);

    Engine& engine_;
    std::string active_;
    std::optional<Pending> pending_;
    std::string last_error_;
    std::vector<std::pair<int, BuildObserver>> build_observers_;
    int next_observer_key_ = 1;
};

}  // namespace korvalin
