#pragma once
// Reaching a field of an object by "Component.field": the reflected fields of
// its components, the pseudo-component Transform (position, rotation, scale,
// active, name, tag, ...), and an Animator's bool parameters. A path may go
// on to one entry of a list field ("ListeSelect.Preis[0]") and to one part of
// a vector ("Transform.localPosition.y", "Line.start.x").
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/reflection.h"
#include "sim/script_error.h"

namespace korvalin {
class GameObject;
}

namespace korvalin::sim {

struct FieldPath {
    std::string component;
    std::string field;
    std::optional<std::size_t> index;  // "[N]": one entry of a list
    std::string part;                  // ".x", ".y" or ".z": one part of a vector
    std::string text() const;
};

// "Text.text" -> {Text, text}; "ListeSelect.Preis[0]" and
// "Transform.localPosition.y" name an entry and a part as well. Throws
// ScriptError when it has no dot or the rest is not an entry or a part.
FieldPath parse_field_path(std::string_view text);

// A list entry that the list does not have: at the time of a check this is
// the game's state, so `expect field` reports it as a failed check.
class NoSuchEntry : public ScriptError {
public:
    using ScriptError::ScriptError;
};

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
