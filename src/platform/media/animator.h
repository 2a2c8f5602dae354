#pragma once
// An animator: bool and trigger parameters, named states and transitions.
// Transitions are data, one text each:
//     "Idle -> Shake1 when trigger 1"
//     "Shake1 -> Idle when after 0.3"
//     "* -> Shown when 1 is true"
// "*" matches any state. Triggers stay set until a transition uses them.
// `effects` describe what a state looks like, for the renderer:
//     "Shake1: shake 0.3"   "Hidden: hide"   "Shown: show"   "Pop: scale 1.2"
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/component.h"

namespace korvalin {

class Animator : public Component {
public:
    static constexpr std::string_view kTypeName = "Animator";

    std::string initial = "Idle";
    std::vector<std::string> transitions;
    std::vector<std::string> effects;
    std::string state;    // the current state's name
    bool enabled = true;  // switched off: it stays in its state and shows no effect

    void Awake() override;
    void Update() override;

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    bool trigger_set(const std::string& name) const { return triggers_.count(name) > 0; }
    bool IsInState(const std::string& name) const { return state == name; }
    float time_in_state() const { return time_in_state_; }

    struct Effect {
        std::string kind;  // "shake", "hide", "show", "scale", ...
        float amount = 0;
    };
    std::optional<Effect> current_effect() const;
    // Parameters as text, for tools: "1" -> "true".
    std::optional<std::string> parameter_text(const std::string& name) const;

    // Why a transition text cannot be read; nothing when it can (data is checked with it at load).
    static std::optional<std::string> transition_problem(const std::string& line);
    // Why an effect text is not "STATE: KIND [AMOUNT]"; nothing when it is.
    static std::optional<std::string> effect_problem(const std::string& line);

private:
    struct Transition {
        std::string from, to;
        enum class When { Trigger, BoolTrue, BoolFalse, After } when;
        std::string parameter;
        float seconds = 0;
    };
    // A transition, or why its text cannot be read.
    static std::variant<Transition, std::string> parse(const std::string& line);
    std::vector<Transition> parsed_;
    std::map<std::string, bool> bools_;
    std::set<std::string> triggers_;
    float time_in_state_ = 0;
    void evaluate();
};

// Hidden by its own animator's "hide" effect, as the painter hides it with
// its children; and hidden so by itself or any parent.
bool hidden_by_animator(const GameObject& o);
bool hidden_by_animator_in_hierarchy(const GameObject& o);

}  // namespace korvalin
