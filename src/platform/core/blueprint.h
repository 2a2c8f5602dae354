#pragma once
// The loaded, checked form of scene and template data: a tree of object
// descriptions with their components and field values. References to other
// objects are resolved to nodes of the tree when the data is loaded, so making
// a copy cannot fail half-way.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/value.h"

namespace korvalin {

struct TypeInfo;
struct FieldInfo;
struct ObjectBlueprint;

// A field value as written in the data. Reference fields keep their paths
// and, once linked, the nodes they name.
struct FieldAssign {
    const FieldInfo* field = nullptr;
    Value value;                                  // plain values and templates
    std::vector<std::string> paths;               // reference fields: one path per entry ("" = none)
    std::vector<const ObjectBlueprint*> targets;  // the linked nodes (nullptr = none)
    std::vector<Binding> bindings;                // Bindings fields: calls without their targets
    const ObjectBlueprint* base = nullptr;        // the node paths are resolved from
    bool linked = false;
};

struct ComponentBlueprint {
    const TypeInfo* type = nullptr;
    std::vector<FieldAssign> fields;
};

struct ObjectBlueprint {
    std::string name;
    std::string tag;
    bool active = true;
    bool survive = false;
    Transform transform;
    std::vector<ComponentBlueprint> components;
    std::vector<std::unique_ptr<ObjectBlueprint>> children;
    std::string source;  // the data file it came from, for messages
    const ObjectBlueprint* parent = nullptr;

    // Path of this node from its tree's root, for messages.
    std::string path() const;
    std::unique_ptr<ObjectBlueprint> clone() const;
};

// A whole scene: its root objects live under one nameless root node.
struct SceneBlueprint {
    std::string name;
    std::string source;
    std::unique_ptr<ObjectBlueprint> root;
};

// Data refused at load: the message names the file, the object path and why.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace korvalin
