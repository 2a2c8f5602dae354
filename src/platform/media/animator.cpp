/*
 * Runs a small state machine written as text and tells what the current state looks like. Awake
 * turns the transition lines into records; Update adds the frame's time and calls evaluate, which
 * SetTrigger and SetBool also call, so a parameter change can move the state at once. The state
 * name is what everything meets in: evaluate writes it and current_effect matches it against the
 * effect lines. The two functions at the end read that effect to decide whether an object, or a
 * parent of it, is hidden.
 */
#include "platform/media/animator.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/core/engine.h"

namespace korvalin {

namespace {
std::string trim(std::string s) {
    const auto b = s.find_first_not_of(" \t");
    const auto e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string{} : s.substr(b, e - b + 1);
}
}  // namespace

std::variant<Animator::Transition, std::string> Animator::parse(const std::string& line) {
    const auto arrow = line.find("->");
    const auto when = line.find(" when ");
    // The second search looks for the word with its spaces, so it cannot start inside the arrow,
    // and past this check the length taken for the target state cannot go below zero. "A -> when
    // trigger x" finds the arrow at 2 and the word at 4, which leaves a target of length 0 that
    // the empty check refuses.
    if (arrow == std::string::npos || when == std::string::npos || when < arrow)
        return fmt::format("transition \"{}\" is not \"FROM -> TO when CONDITION\"", line);
    Transition t;
    t.from = trim(line.substr(0, arrow));
    t.to = trim(line.substr(arrow + 2, when - arrow - 2));
    if (t.from.empty() || t.to.empty()) return fmt::format("transition \"{}\" needs a state on both sides of ->", line);
    std::istringstream cond(line.substr(when + 6));
    // No condition has more than three words; the fourth string only catches surplus ones, so "1
    // is true now" is refused instead of being cut short.
    std::string a, b, c, extra;
    cond >> a >> b >> c >> extra;
    if (!extra.empty()) return fmt::format("condition in \"{}\" is not understood", line);
    // The test for an empty third word lets a bool be called "trigger" or "after": "trigger is
    // true" has three words, falls through to the "is" branch and reads a bool of that name.
    if (a == "trigger" && !b.empty() && c.empty()) {
        t.when = Transition::When::Trigger;
        t.parameter = b;
    } else if (a == "after" && c.empty()) {
        // The number must use up the whole word, so "0.3s" is refused. from_chars also accepts
        // "inf" and "nan", which is why the value is tested for being finite.
        const auto [end, ec] = std::from_chars(b.data(), b.data() + b.size(), t.seconds);
        if (b.empty() || ec != std::errc() || end != b.data() + b.size() || !std::isfinite(t.seconds))
            return fmt::format("\"after\" in \"{}\" needs a number of seconds", line);
        t.when = Transition::When::After;
    } else if (b == "is" && (c == "true" || c == "false")) {
        t.when = c == "true" ? Transition::When::BoolTrue : Transition::When::BoolFalse;
        t.parameter = a;
    } else {
        return fmt::format("condition in \"{}\" is not understood", line);
    }
    return t;
}

std::optional<std::string> Animator::transition_problem(const std::string& line) {
    auto parsed = parse(line);
    if (auto* why = std::get_if<std::string>(&parsed)) return *why;
    return std::nullopt;
}

// Only the form is checked: any word passes as KIND, and the state need not occur in a transition.
// AMOUNT may be left out; from_chars then reports an error on the empty text, which counts only if
// there was something to read.
std::optional<std::string> Animator::effect_problem(const std::string& line) {
    const auto colon = line.find(':');
    if (colon == std::string::npos || trim(line.substr(0, colon)).empty())
        return fmt::format("effect \"{}\" is not \"STATE: KIND [AMOUNT]\"", line);
    std::istringstream in(line.substr(colon + 1));
    std::string kind, amount, extra;
    in >> kind >> amount >> extra;
    float value = 0;
    const auto [end, ec] = std::from_chars(amount.data(), amount.data() + amount.size(), value);
    if (kind.empty() || !extra.empty() ||
        (!amount.empty() && (ec != std::errc() || end != amount.data() + amount.size())))
        return fmt::format("effect \"{}\" is not \"STATE: KIND [AMOUNT]\"", line);
    return std::nullopt;
}

// A line that cannot be read is logged and left out while the others still work. The texts are
// read only here, so later changes to `transitions` have no effect until Awake runs again.
void Animator::Awake() {
    state = initial;
    parsed_.clear();
    for (const auto& line : transitions) {
        auto parsed = parse(line);
        if (auto* why = std::get_if<std::string>(&parsed)) {
            log().warning(fmt::format("animator on \"{}\": {}", object().name(), *why));
            continue;
        }
        parsed_.push_back(std::get<Transition>(std::move(parsed)));
    }
}

// While switched off, the time in the state stands still, so an "after" wait goes on from where it
// was once the animator is enabled again.
void Animator::Update() {
    if (!enabled) return;
    time_in_state_ += time().delta;
    evaluate();
}

void Animator::evaluate() {
    // At most a few hops per frame, so a cycle of instant transitions cannot hang.
    for (int hop = 0; hop < 4; ++hop) {
        bool moved = false;
        // The order of the lines is their priority: the first one that fires wins, and the next
        // hop starts from the top with the new state.
        for (const auto& t : parsed_) {
            if (t.from != "*" && t.from != state) continue;
            // Without this, "* -> Shown when 1 is true" would fire again while already in Shown,
            // use up the hops and set the time back to 0 every frame. A line that names the same
            // state on both sides is not skipped and restarts the state.
            if (t.to == state && t.from == "*") continue;
            bool fire = false;
            switch (t.when) {
                case Transition::When::Trigger: fire = triggers_.count(t.parameter) > 0; break;
                case Transition::When::BoolTrue: fire = GetBool(t.parameter); break;
                case Transition::When::BoolFalse: fire = !GetBool(t.parameter); break;
                // The small margin makes up for rounding in the summed frame times, which could
                // otherwise end just below the limit and cost one more frame.
                case Transition::When::After: fire = time_in_state_ + 1e-6f >= t.seconds; break;
            }
            if (!fire) continue;
            // A trigger is used up by one transition: with "A -> B when trigger x" and "B -> C
            // when trigger x", one SetTrigger from A stops in B.
            if (t.when == Transition::When::Trigger) triggers_.erase(t.parameter);
            state = t.to;
            // Time beyond an "after" limit is not carried over: leaving at 0.35 on "after 0.3"
            // starts the next state at 0, not 0.05.
            time_in_state_ = 0;
            moved = true;
            break;
        }
        if (!moved) return;
    }
}

void Animator::SetTrigger(const std::string& name) {
    triggers_.insert(name);
    evaluate();  // a trigger acts in the frame it is set
}
void Animator::ResetTrigger(const std::string& name) { triggers_.erase(name); }
void Animator::SetBool(const std::string& name, bool value) {
    bools_[name] = value;
    evaluate();
}
// A bool that was never set reads as false, so an "is false" transition can fire before any
// SetBool.
bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

// The lines are read afresh on each call and the first one for the state wins. With no amount
// given, as in "Hidden: hide", the amount stays 0.
std::optional<Animator::Effect> Animator::current_effect() const {
    if (!enabled) return std::nullopt;
    for (const auto& line : effects) {
        const auto colon = line.find(':');
        if (colon == std::string::npos || trim(line.substr(0, colon)) != state) continue;
        std::istringstream in(line.substr(colon + 1));
        Effect e;
        in >> e.kind >> e.amount;
        return e;
    }
    return std::nullopt;
}

// A bool hides a trigger of the same name. A trigger that is not set gives nothing, just like an
// unknown name.
std::optional<std::string> Animator::parameter_text(const std::string& name) const {
    if (auto it = bools_.find(name); it != bools_.end()) return it->second ? "true" : "false";
    if (triggers_.count(name)) return "set";
    return std::nullopt;
}

bool hidden_by_animator(const GameObject& o) {
    const auto* anim = o.get<Animator>();
    const auto effect = anim ? anim->current_effect() : std::nullopt;
    return effect && effect->kind == "hide";
}

bool hidden_by_animator_in_hierarchy(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (hidden_by_animator(*p)) return true;
    return false;
}

}  // namespace korvalin
