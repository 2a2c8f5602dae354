/*
 * Looks up component types, their fields and their operations by name, and types also by C++ type.
 * TypeRegistry::add stores each TypeInfo in types_ and then calls index, which enters it in both
 * maps; the maps hold plain pointers into what types_ owns. A lookup that finds nothing returns
 * nullptr and does not throw.
 */
#include "platform/core/reflection.h"

#include <stdexcept>

namespace korvalin {

std::string_view to_string(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool: return "bool";
        case FieldKind::Int: return "int";
        case FieldKind::Float: return "float";
        case FieldKind::Text: return "text";
        case FieldKind::Vec2: return "vec2";
        case FieldKind::Vec3: return "vec3";
        case FieldKind::Color: return "colour";
        case FieldKind::Object: return "object reference";
        case FieldKind::ComponentRef: return "component reference";
        case FieldKind::Template: return "template name";
        case FieldKind::ObjectList: return "list of object references";
        case FieldKind::TemplateList: return "list of template names";
        case FieldKind::FloatList: return "list of numbers";
        case FieldKind::TextList: return "list of texts";
        case FieldKind::Bindings: return "list of bound calls";
    }
    return "?";
}

// The result points into the `fields` vector, so adding a field through the Builder afterwards can
// leave it dangling.
const FieldInfo* TypeInfo::field(std::string_view field_name) const {
    for (const auto& f : fields)
        if (f.name == field_name) return &f;
    return nullptr;
}

const OperationInfo* TypeInfo::operation(std::string_view op_name) const {
    for (const auto& o : operations)
        if (o.name == op_name) return &o;
    return nullptr;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = by_name_.find(std::string(name));
    return it == by_name_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = by_type_.find(type);
    return it == by_type_.end() ? nullptr : it->second;
}

void TypeRegistry::index(TypeInfo* info) {
    if (!by_name_.emplace(info->name, info).second)
        throw std::logic_error("component type registered twice: " + info->name);
    // The same class added twice has the same kTypeName, so it has already thrown above.
    by_type_.emplace(info->type, info);
}

}  // namespace korvalin
