#pragma once
// Reaching a field of an object by "Component.field": the reflected fields of
// its components, the pseudo-component Transform (position, rotation, scale,
// active, name, tag, ...), and an Animator's bool parameters.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/reflection.h"

namespace korvalin {
class GameObject;
}

namespace korvalin::sim {

struct FieldPath {
    std::string component;
    std::string field;
    std::string text() const { return component + "." + field; }
};

// "Text.text" -> {Text, text}. Throws ScriptError when it has no dot.
FieldPath parse_field_path(std::string_view text);

struct FieldTarget {
    FieldKind kind = FieldKind::Int;
    std::string component_type;  // a component reference: the type it needs
    std::function<Value()> get;
    std::function<void(const Value&)> set;  // empty when read-only
};

// Throws ScriptError naming what is missing: the component, or the field
// (with the fields there are).
FieldTarget find_field(GameObject& object, const FieldPath& path);

// The Transform pseudo-component's field names, for messages and the docs.
const std::vector<std::string>& transform_field_names();

}  // namespace korvalin::sim
