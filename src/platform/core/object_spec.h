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
struct ObjectSpec;

// A field value as written in the data. Reference fields keep their paths
// and, once linked, the nodes they name.
struct FieldAssign {
    const FieldInfo* field = nullptr;
    Value value;                               // plain values and templates
    std::vector<std::string> paths;            // reference fields: one path per entry ("" = none)
    std::vector<const ObjectSpec*> targets;    // the linked nodes (nullptr = none)
    std::vector<Binding> bindings;             // Bindings fields: calls without their targets
    const ObjectSpec* base = nullptr;          // the node paths are resolved from
    bool linked = false;
};

struct ComponentSpec {
    const TypeInfo* type = nullptr;
    std::vector<FieldAssign> fields;
};

struct ObjectSpec {
    std::string name;
    std::string tag;
    bool active = true;
    bool survive = false;
    Transform transform;
    std::vector<ComponentSpec> components;
    std::vector<std::unique_ptr<ObjectSpec>> children;
    std::string source;  // the data file it came from, for messages
    const ObjectSpec* parent = nullptr;

    // Path of this node from its tree's root, for messages.
    std::string path() const;
    std::unique_ptr<ObjectSpec> clone() const;
};

// A whole scene: its root objects live under one nameless root node.
struct SceneSpec {
    std::string name;
    std::string source;
    std::unique_ptr<ObjectSpec> root;
};

// Data refused at load: the message names the file, the object path and why.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace korvalin
