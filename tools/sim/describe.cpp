/*
 * Renders scene objects as text, either as an indented tree with one line per object or as a full
 * listing of one object. Both forms begin with the same summary line. The full listing reads
 * component fields through each type's field table, so a field added there appears without a
 * change here.
 */
#include "sim/describe.h"

#include <fmt/format.h>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/core/world.h"
#include "sim/values.h"

namespace korvalin::sim {

namespace {

std::string vec(Vec3 v) { return format_value(Value{v}); }

std::string summary(const GameObject& o) {
    std::string s = fmt::format("\"{}\"", o.name());
    if (!o.tag().empty()) s += " #" + o.tag();
    // The object's own switch is tested first, so the parent is blamed only when the object itself
    // is on.
    if (!o.active_self()) s += " (inactive)";
    else if (!o.active_in_hierarchy()) s += " (inactive parent)";
    if (o.destroy_pending()) s += " (being destroyed)";
    if (o.survives_scene_load()) s += " (survives scene loads)";
    std::vector<std::string> types;
    for (const auto& c : o.components()) types.push_back(c->type().name);
    if (!types.empty()) s += fmt::format(" [{}]", fmt::join(types, ", "));
    return s;
}

// Depth-first, parent before children, indented two spaces per level. A child handle that yields
// null is skipped.
void tree(const GameObject& o, int depth, std::string& out) {
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + summary(o) + "\n";
    for (const auto& c : o.children())
        if (const GameObject* child = c.get()) tree(*child, depth + 1, out);
}

}  // namespace

std::string path_of(const GameObject& object) {
    std::string path = object.name();
    // Climbs to the root and puts each name in front, so C inside B inside A gives "A/B/C".
    for (const GameObject* p = object.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

std::string describe_object(const GameObject& o) {
    std::string out = summary(o) + "\n";
    out += fmt::format("  Transform: path={} position={} rotation={} scale={}\n", path_of(o), vec(o.position()),
                       format_number(o.rotation()), vec(o.local().scale));
    for (const auto& c : o.components()) {
        std::vector<std::string> fields;
        for (const auto& f : c->type().fields) fields.push_back(f.name + "=" + format_value(f.get(*c)));
        out += fmt::format("  {}: {}\n", c->type().name, fmt::join(fields, " "));
    }
    return out;
}

std::string describe_tree(const World& world) {
    std::string out;
    for (const GameObject* root : world.roots()) tree(*root, 0, out);
    return out.empty() ? std::string("(no objects)\n") : out;
}

}  // namespace korvalin::sim
