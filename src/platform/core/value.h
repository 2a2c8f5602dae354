#pragma once
// Values that reflected fields and operations exchange with scene data, the
// controls and the scenario runner.
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace korvalin {

struct ObjectBlueprint;

// A template (prefab) named in data, resolved when the data is loaded.
struct TemplateRef {
    std::string name;
    std::shared_ptr<const ObjectBlueprint> blueprint;
    explicit operator bool() const { return blueprint != nullptr; }
    friend bool operator==(const TemplateRef& a, const TemplateRef& b) { return a.name == b.name; }
};

// A control's bound call: an operation of a component on an object, with an
// optional number or text argument.
struct Binding {
    ObjectRef target;
    std::string component;
    std::string operation;
    std::variant<std::monostate, float, std::string> argument;
};

using Value = std::variant<std::monostate, bool, int, float, std::string, Vec2, Vec3, Color, ObjectRef, TemplateRef,
                           std::vector<ObjectRef>, std::vector<TemplateRef>, std::vector<float>,
                           std::vector<std::string>, std::vector<Binding>>;

// Argument of a reflected operation: none, a number or a text.
using OpArgument = std::variant<std::monostate, float, std::string>;

}  // namespace korvalin
