#pragma once
// Objects as text, for `print`: one object with every field, or the tree.
#include <string>

namespace korvalin {
class GameObject;
class World;
}  // namespace korvalin

namespace korvalin::sim {

// "Root/Child" from the object's root.
std::string path_of(const GameObject& object);
// The object's state and every reflected field of its components, several lines.
std::string describe_object(const GameObject& object);
// Every object, indented under its parent: name, tag, inactive, components.
std::string describe_tree(const World& world);

}  // namespace korvalin::sim
