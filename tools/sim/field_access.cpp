#include "sim/field_access.h"

#include <fmt/format.h>

#include "platform/core/component.h"
#include "platform/media/animator.h"
#include "sim/script_error.h"

namespace korvalin::sim {

FieldPath parse_field_path(std::string_view text) {
    const auto dot = text.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size())
        throw ScriptError(fmt::format("\"{}\" is not Component.field", text));
    return {std::string(text.substr(0, dot)), std::string(text.substr(dot + 1))};
}

namespace {

struct TransformField {
    std::string name;
    FieldKind kind;
    std::function<Value(GameObject&)> get;
    std::function<void(GameObject&, const Value&)> set;  // empty: read-only
};

const std::vector<TransformField>& transform_fields() {
    static const std::vector<TransformField> fields = {
        {"position", FieldKind::Vec3, [](GameObject& o) -> Value { return o.position(); },
         [](GameObject& o, const Value& v) { o.set_position(std::get<Vec3>(v)); }},
        {"localPosition", FieldKind::Vec3, [](GameObject& o) -> Value { return o.local().position; },
         [](GameObject& o, const Value& v) { o.local().position = std::get<Vec3>(v); }},
        {"rotation", FieldKind::Float, [](GameObject& o) -> Value { return o.rotation(); },
         [](GameObject& o, const Value& v) { o.set_rotation(std::get<float>(v)); }},
        {"localRotation", FieldKind::Float, [](GameObject& o) -> Value { return o.local().rotation; },
         [](GameObject& o, const Value& v) { o.local().rotation = std::get<float>(v); }},
        {"scale", FieldKind::Vec3, [](GameObject& o) -> Value { return o.local().scale; },
         [](GameObject& o, const Value& v) { o.local().scale = std::get<Vec3>(v); }},
        {"active", FieldKind::Bool, [](GameObject& o) -> Value { return o.active_self(); },
         [](GameObject& o, const Value& v) { o.set_active(std::get<bool>(v)); }},
        {"activeInHierarchy", FieldKind::Bool, [](GameObject& o) -> Value { return o.active_in_hierarchy(); }, {}},
        {"name", FieldKind::Text, [](GameObject& o) -> Value { return o.name(); },
         [](GameObject& o, const Value& v) { o.set_name(std::get<std::string>(v)); }},
        {"tag", FieldKind::Text, [](GameObject& o) -> Value { return o.tag(); },
         [](GameObject& o, const Value& v) { o.set_tag(std::get<std::string>(v)); }},
        {"parent", FieldKind::Object, [](GameObject& o) -> Value { return ObjectRef(o.parent()); },
         [](GameObject& o, const Value& v) { o.set_parent(std::get<ObjectRef>(v).get()); }},
        {"survive", FieldKind::Bool, [](GameObject& o) -> Value { return o.survives_scene_load(); },
         [](GameObject& o, const Value& v) { o.set_survives_scene_load(std::get<bool>(v)); }},
    };
    return fields;
}

std::string names_of(const TypeInfo& type) {
    std::vector<std::string> names;
    for (const auto& f : type.fields) names.push_back(f.name);
    return names.empty() ? std::string("(none)") : fmt::format("{}", fmt::join(names, ", "));
}

}  // namespace

const std::vector<std::string>& transform_field_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& f : transform_fields()) out.push_back(f.name);
        return out;
    }();
    return names;
}

FieldTarget find_field(GameObject& object, const FieldPath& path) {
    if (path.component == "Transform") {
        for (const auto& f : transform_fields()) {
            if (f.name != path.field) continue;
            FieldTarget t;
            t.kind = f.kind;
            ObjectRef ref = object.ref();
            t.get = [ref, get = f.get] { return get(*ref); };
            if (f.set) t.set = [ref, set = f.set](const Value& v) { set(*ref, v); };
            return t;
        }
        throw ScriptError(fmt::format("Transform has no field \"{}\"; its fields: {}", path.field,
                                      fmt::join(transform_field_names(), ", ")));
    }
    Component* c = object.get(path.component);
    if (!c) throw ScriptError(fmt::format("\"{}\" has no {} component", object.name(), path.component));
    if (const FieldInfo* f = c->type().field(path.field)) {
        FieldTarget t;
        t.kind = f->kind;
        t.component_type = f->component_type;
        t.get = [c, f] { return f->get(*c); };
        t.set = [c, f](const Value& v) { f->set(*c, v); };
        return t;
    }
    if (auto* animator = dynamic_cast<Animator*>(c)) {
        // Not a field: one of the animator's bool parameters (never set reads false).
        FieldTarget t;
        t.kind = FieldKind::Bool;
        const std::string name = path.field;
        t.get = [animator, name]() -> Value { return animator->GetBool(name); };
        t.set = [animator, name](const Value& v) { animator->SetBool(name, std::get<bool>(v)); };
        return t;
    }
    throw ScriptError(fmt::format("{} has no field \"{}\"; its fields: {}", path.component, path.field, names_of(c->type())));
}

}  // namespace korvalin::sim
