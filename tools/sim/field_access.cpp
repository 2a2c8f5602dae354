/*
 * Turns a path such as Component.field[2] into a getter and a setter bound to one object. The text
 * is split into a FieldPath, the field is looked up on the object, and the resulting target is
 * then wrapped for a list entry or a vector part. A wrapper holds no value of its own: it reads
 * the whole list or vector through the target below it, and writes it back whole through that
 * target's setter. An empty setter marks a read-only field, and the wrappers pass that on.
 */
#include "sim/field_access.h"

#include <fmt/format.h>

#include <charconv>

#include "platform/core/component.h"
#include "platform/media/animator.h"
#include "sim/script_error.h"

namespace korvalin::sim {

// Puts a parsed path back into the form that parse_field_path reads; an index written as [007]
// comes out as [7].
std::string FieldPath::text() const {
    std::string out = component + "." + field;
    if (index) out += fmt::format("[{}]", *index);
    if (!part.empty()) out += "." + part;
    return out;
}

// Takes the text from left to right, and the order is fixed: component, field, entry, part.
// "A.b[2].x" gives A, b, 2 and x, while "A.b.x[2]" fails because "x[2]" is taken as the part.
FieldPath parse_field_path(std::string_view text) {
    const auto dot = text.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size())
        throw ScriptError(fmt::format("\"{}\" is not Component.field", text));
    FieldPath path{std::string(text.substr(0, dot)), {}, std::nullopt, {}};
    std::string_view rest = text.substr(dot + 1);
    const auto field_end = rest.find_first_of(".[");
    path.field = std::string(rest.substr(0, field_end));
    // Without this test substr would be called with npos and throw std::out_of_range for a plain
    // "Text.text".
    rest = field_end == std::string_view::npos ? std::string_view{} : rest.substr(field_end);
    const auto bad = [&](std::string_view why) {
        return ScriptError(fmt::format("\"{}\": {} (Component.field, then [N] for a list entry, .x .y .z for a part)",
                                       text, why));
    };
    // Reached by "Text.[0]" and "Text..x", where the field ends before its first character.
    if (path.field.empty()) throw bad("no field name");
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        if (close == std::string_view::npos) throw bad("the [ is not closed");
        const std::string_view digits = rest.substr(1, close - 1);
        std::size_t index = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        // from_chars stops at the first character it can't use, so "1x" parses as 1 and only the
        // comparison of end with the end of the digits rejects it. A number too large for size_t
        // is caught through ec.
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
            throw bad("a list entry is a whole number from 0");
        path.index = index;
        // close counts from the bracket itself: in "[12].x" it is 3, and dropping 4 characters
        // leaves ".x".
        rest.remove_prefix(close + 1);
    }
    if (!rest.empty()) {
        // A second index such as "[0][1]" ends up here too, since only one entry is taken.
        if (rest.front() != '.' || rest.size() < 2) throw bad("unexpected text after the field");
        path.part = std::string(rest.substr(1));
        // Only the letter is checked here; whether the field is a vector, and has a z, is known
        // once vector_part sees its kind.
        if (path.part != "x" && path.part != "y" && path.part != "z") throw bad("a vector's parts are x, y and z");
    }
    return path;
}

namespace {

// One row of the Transform table. The setters use std::get, so a value must hold exactly the type
// that belongs to kind, or std::bad_variant_access is thrown.
struct TransformField {
    std::string name;
    FieldKind kind;
    std::function<Value(GameObject&)> get;
    std::function<void(GameObject&, const Value&)> set;  // empty: read-only
};

// Built on the first call and then shared; its order is also the order of the names in error
// messages. A new row needs a kind that agrees with the types its two lambdas use.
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

// One entry of a list field, read and written through the whole list.
template <class T>
FieldTarget entry_of(const FieldTarget& list, FieldKind kind, std::size_t index, const std::string& what) {
    // The index is checked at each read or write, not when the target is built, because the list
    // may change length in between. The result refers into whole, which must therefore outlive its
    // use.
    auto entry = [index, what](Value& whole) -> T& {
        auto& items = std::get<std::vector<T>>(whole);
        if (index >= items.size())
            throw NoSuchEntry(fmt::format("no entry {} ({} has {} entries)", index, what, items.size()));
        return items[index];
    };
    FieldTarget t;
    t.kind = kind;
    t.get = [get = list.get, entry]() -> Value {
        Value whole = get();
        return entry(whole);
    };
    // Reads the list afresh, changes one entry and stores it all: writing 9 to entry 1 of [1, 2,
    // 3] stores [1, 9, 3]. A missing entry throws before set runs, so the field stays as it was.
    if (list.set)
        t.set = [get = list.get, set = list.set, entry](const Value& v) {
            Value whole = get();
            entry(whole) = std::get<T>(v);
            set(whole);
        };
    return t;
}

// Picks the element type and the kind of a single entry, so that a script word for it is read as
// one number or name instead of a whole list.
FieldTarget list_entry(const FieldTarget& list, std::size_t index, const std::string& what) {
    switch (list.kind) {
        case FieldKind::FloatList: return entry_of<float>(list, FieldKind::Float, index, what);
        case FieldKind::TextList: return entry_of<std::string>(list, FieldKind::Text, index, what);
        case FieldKind::ObjectList: return entry_of<ObjectRef>(list, FieldKind::Object, index, what);
        case FieldKind::TemplateList: return entry_of<TemplateRef>(list, FieldKind::Template, index, what);
        default: throw ScriptError(fmt::format("{} is not a list of numbers, texts, objects or templates", what));
    }
}

// One part of a vector field, read and written through the whole vector.
FieldTarget vector_part(FieldTarget vector, const std::string& part, const std::string& what) {
    if (vector.kind != FieldKind::Vec2 && vector.kind != FieldKind::Vec3)
        throw ScriptError(fmt::format("{} is not a vector", what));
    if (vector.kind == FieldKind::Vec2 && part == "z")
        throw ScriptError(fmt::format("{} has two parts, x and y", what));
    // Whatever is not x or y counts as z, so this relies on parse_field_path having let only the
    // three letters through.
    const int axis = part == "x" ? 0 : part == "y" ? 1 : 2;
    // Compiled for both Vec2 and Vec3; the requires test removes the z branch for a type without
    // that member.
    auto at = [axis](auto& v) -> float& {
        if constexpr (requires { v.z; })
            if (axis == 2) return v.z;
        return axis == 0 ? v.x : v.y;
    };
    FieldTarget t;
    t.kind = FieldKind::Float;
    t.get = [get = vector.get, at]() -> Value {
        Value whole = get();
        if (auto* v2 = std::get_if<Vec2>(&whole)) return at(*v2);
        return at(std::get<Vec3>(whole));
    };
    // Changing y to 5 in (1, 2, 3) reads the vector, alters that part and stores (1, 5, 3). The
    // parts not named keep the values they have at the time of the write.
    if (vector.set)
        t.set = [get = vector.get, set = vector.set, at](const Value& v) {
            Value whole = get();
            if (auto* v2 = std::get_if<Vec2>(&whole)) at(*v2) = std::get<float>(v);
            else at(std::get<Vec3>(whole)) = std::get<float>(v);
            set(whole);
        };
    return t;
}

FieldTarget whole_field(GameObject& object, const FieldPath& path);

}  // namespace

FieldTarget find_field(GameObject& object, const FieldPath& path) {
    FieldTarget target = whole_field(object, path);
    // Grows along with the path, so that an error names the level at which it arose, with the
    // index if there is one.
    std::string what = path.component + "." + path.field;
    if (path.index) {
        target = list_entry(target, *path.index, what);
        what += fmt::format("[{}]", *path.index);
    }
    // The entries that list_entry can return are never vectors, so a path with both an index and a
    // part ends in an error here.
    if (!path.part.empty()) target = vector_part(std::move(target), path.part, what);
    return target;
}

const std::vector<std::string>& transform_field_names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& f : transform_fields()) out.push_back(f.name);
        return out;
    }();
    return names;
}

namespace {

// Tries three sources in order: the name Transform goes to the table and never to a component,
// then come reflected fields, then an Animator's parameters. A reflected field thus hides a
// parameter of the same name.
FieldTarget whole_field(GameObject& object, const FieldPath& path) {
    if (path.component == "Transform") {
        for (const auto& f : transform_fields()) {
            if (f.name != path.field) continue;
            FieldTarget t;
            t.kind = f.kind;
            // The lambdas outlive this call, so they carry their own ObjectRef and resolve it each
            // time they run.
            ObjectRef ref = object.ref();
            t.get = [ref, get = f.get] { return get(*ref); };
            // Left empty for a row without a setter; a lambda around an empty function would make
            // the field look writable.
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
        // Holds plain pointers to the component and its field info, so the target must not be used
        // once the component is gone.
        t.get = [c, f] { return f->get(*c); };
        t.set = [c, f](const Value& v) { f->set(*c, v); };
        return t;
    }
    // Accepts whatever name is left, so a misspelt field on an Animator is taken as a parameter
    // and never reaches the error below.
    if (auto* animator = dynamic_cast<Animator*>(c)) {
        // Not a field: one of the animator's bool parameters (never set reads false).
        FieldTarget t;
        t.kind = FieldKind::Bool;
        const std::string name = path.field;
        t.get = [animator, name]() -> Value { return animator->GetBool(name); };
        t.set = [animator, name](const Value& v) { animator->SetBool(name, std::get<bool>(v)); };
        return t;
    }
    throw ScriptError(fmt::format("{} has no field \"{}\"; its fields: {}", path.component, path.field,
                                  names_of(c->type())));
}

}  // namespace

}  // namespace korvalin::sim
