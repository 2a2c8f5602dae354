#pragma once
// Which objects a script word means:
//   Tower              the objects with this name
//   TurmGegner/Turm2   a path from a root object through its children
//   #Enemy             the objects with this tag
//   @Text              the objects that carry a Text component
//   @Slider[value=1]   ... whose field matches (several [..] all must match)
//   any of them:2      the third match (counted from 0)
// A word in quotes with nothing outside the quotes is always a name or path.
// Matches are active objects first, then inactive ones, each in creation order,
// so a plain name picks the object the game's own lookup would find.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "sim/field_access.h"
#include "sim/tokenizer.h"

namespace korvalin {
class GameObject;
class World;
}  // namespace korvalin

namespace korvalin::sim {

struct FieldFilter {
    FieldPath field;
    Token value;
};

struct Selector {
    enum class Kind { Name, Path, Tag, Component };
    Kind kind = Kind::Name;
    std::string text;  // the name, path, tag or component type
    std::vector<FieldFilter> filters;
    std::optional<std::size_t> index;
    std::string written;  // as in the script, for messages
};

// Throws ScriptError for a malformed selector.
Selector parse_selector(const Token& token);

// Every match, ignoring the selector's index.
std::vector<GameObject*> find_all(const World& world, const Selector& selector);
// The match the selector names (its index, or the first); nullptr when none.
GameObject* find_one(const World& world, const Selector& selector);

}  // namespace korvalin::sim
