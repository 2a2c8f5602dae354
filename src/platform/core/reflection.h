#pragma once
// Reflection of component types: a name, a factory, public fields and public
// operations, so data files, controls and the scenario runner can reach them by name.
#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/value.h"

namespace korvalin {

class Component;
struct ComponentBlueprint;

// clang-format off
enum class FieldKind {
    Bool, Int, Float, Text, Vec2, Vec3, Color,
    Object,        // a scene object (or transform) by path
    ComponentRef,  // the first component of `component_type` on an object given by path
    Template,      // a template by name
    ObjectList, TemplateList, FloatList, TextList,
    Bindings,      // a control's bound calls
};
// clang-format on

std::string_view to_string(FieldKind kind);

struct FieldInfo {
    std::string name;
    FieldKind kind;
    std::string component_type;  // for ComponentRef: the required type name
    std::function<Value(const Component&)> get;
    std::function<void(Component&, const Value&)> set;
};

enum class OpKind { None, Number, Text };

struct OperationInfo {
    std::string name;
    OpKind argument;
    std::function<void(Component&, const OpArgument&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type{typeid(void)};
    std::function<std::unique_ptr<Component>()> create;
    bool has_update = true;  // false when the type keeps Component's empty Update
    // False when the type keeps Component's empty trigger callback: contacts skip the call.
    bool has_trigger_enter = true;
    bool has_trigger_stay = true;
    bool has_trigger_exit = true;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    // A check of the type's own on loaded data (a required template or
    // object left out): a message refuses the data at load.
    std::function<std::optional<std::string>(const ComponentBlueprint&)> validate;
    // What a control of this type hands to a bound call written without an
    // argument (a slider its value, an input field its text); None for the rest.
    OpKind bound_call_argument = OpKind::None;

    const FieldInfo* field(std::string_view field_name) const;
    const OperationInfo* operation(std::string_view op_name) const;
};

// All component types the game knows. Built once at start-up by explicit
// registration calls (no static initialisers).
class TypeRegistry {
public:
    template <class C>
    class Builder;

    template <class C>
    Builder<C> add();

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    const std::vector<std::unique_ptr<TypeInfo>>& all() const { return types_; }

private:
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> by_name_;
    std::unordered_map<std::type_index, TypeInfo*> by_type_;
    void index(TypeInfo* info);
};

namespace detail {
// clang-format off
template <class T> struct FieldTraits;
template <> struct FieldTraits<bool> { static constexpr FieldKind kind = FieldKind::Bool; };
template <> struct FieldTraits<int> { static constexpr FieldKind kind = FieldKind::Int; };
template <> struct FieldTraits<float> { static constexpr FieldKind kind = FieldKind::Float; };
template <> struct FieldTraits<std::string> { static constexpr FieldKind kind = FieldKind::Text; };
template <> struct FieldTraits<Vec2> { static constexpr FieldKind kind = FieldKind::Vec2; };
template <> struct FieldTraits<Vec3> { static constexpr FieldKind kind = FieldKind::Vec3; };
template <> struct FieldTraits<Color> { static constexpr FieldKind kind = FieldKind::Color; };
template <> struct FieldTraits<ObjectRef> { static constexpr FieldKind kind = FieldKind::Object; };
template <> struct FieldTraits<TemplateRef> { static constexpr FieldKind kind = FieldKind::Template; };
template <> struct FieldTraits<std::vector<ObjectRef>> { static constexpr FieldKind kind = FieldKind::ObjectList; };
template <> struct FieldTraits<std::vector<TemplateRef>> { static constexpr FieldKind kind = FieldKind::TemplateList; };
template <> struct FieldTraits<std::vector<float>> { static constexpr FieldKind kind = FieldKind::FloatList; };
template <> struct FieldTraits<std::vector<std::string>> { static constexpr FieldKind kind = FieldKind::TextList; };
template <> struct FieldTraits<std::vector<Binding>> { static constexpr FieldKind kind = FieldKind::Bindings; };
// clang-format on

// A number passed to an operation that takes a whole number: cut toward zero,
// kept within int's range, 0 for a value that is not a number.
inline int to_int(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return INT_MAX;  // the largest float below 2^31
    if (v <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}

// Resolves the component of a Ref<T> field from the object (defined in component.h).
template <class T>
Ref<T> make_ref(const ObjectRef& object);
}  // namespace detail

template <class C>
class TypeRegistry::Builder {
public:
    explicit Builder(TypeInfo& info) : info_(info) {}

    // clang-format off
    template <class T>
    Builder& field(std::string name, T C::*member) {
        info_.fields.push_back(FieldInfo{
            std::move(name), detail::FieldTraits<T>::kind, {},
            [member](const Component& c) -> Value { return static_cast<const C&>(c).*member; },
            [member](Component& c, const Value& v) { static_cast<C&>(c).*member = std::get<T>(v); }});
        return *this;
    }

    // A list of whole numbers reads and writes as a list of numbers; each
    // number is cut toward zero and kept within int's range.
    Builder& field(std::string name, std::vector<int> C::*member) {
        info_.fields.push_back(FieldInfo{
            std::move(name), FieldKind::FloatList, {},
            [member](const Component& c) -> Value {
                const std::vector<int>& ints = static_cast<const C&>(c).*member;
                return std::vector<float>(ints.begin(), ints.end());
            },
            [member](Component& c, const Value& v) {
                std::vector<int>& ints = static_cast<C&>(c).*member;
                ints.clear();
                for (float f : std::get<std::vector<float>>(v)) ints.push_back(detail::to_int(f));
            }});
        return *this;
    }

    template <class T>
    Builder& field(std::string name, Ref<T> C::*member) {
        info_.fields.push_back(FieldInfo{
            std::move(name), FieldKind::ComponentRef, std::string(T::kTypeName),
            [member](const Component& c) -> Value { return (static_cast<const C&>(c).*member).object(); },
            [member](Component& c, const Value& v) {
                static_cast<C&>(c).*member = detail::make_ref<T>(std::get<ObjectRef>(v));
            }});
        return *this;
    }

    Builder& op(std::string name, void (C::*fn)()) {
        info_.operations.push_back(OperationInfo{std::move(name), OpKind::None,
                                                 [fn](Component& c, const OpArgument&) { (static_cast<C&>(c).*fn)(); }});
        return *this;
    }
    Builder& op(std::string name, void (C::*fn)(float)) {
        info_.operations.push_back(OperationInfo{std::move(name), OpKind::Number, [fn](Component& c, const OpArgument& a) {
                                                     (static_cast<C&>(c).*fn)(std::get<float>(a));
                                                 }});
        return *this;
    }
    Builder& op(std::string name, void (C::*fn)(int)) {
        info_.operations.push_back(OperationInfo{std::move(name), OpKind::Number, [fn](Component& c, const OpArgument& a) {
                                                     (static_cast<C&>(c).*fn)(detail::to_int(std::get<float>(a)));
                                                 }});
        return *this;
    }
    Builder& op(std::string name, void (C::*fn)(const std::string&)) {
        info_.operations.push_back(OperationInfo{std::move(name), OpKind::Text, [fn](Component& c, const OpArgument& a) {
                                                     (static_cast<C&>(c).*fn)(std::get<std::string>(a));
                                                 }});
        return *this;
    }
    // clang-format on

    Builder& validate(std::function<std::optional<std::string>(const ComponentBlueprint&)> check) {
        info_.validate = std::move(check);
        return *this;
    }

    // The control passes a number or a text to the calls bound to it.
    Builder& passes_to_bound_calls(OpKind argument) {
        info_.bound_call_argument = argument;
        return *this;
    }

private:
    TypeInfo& info_;
};

template <class C>
TypeRegistry::Builder<C> TypeRegistry::add() {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::string(C::kTypeName);
    info->type = std::type_index(typeid(C));
    info->create = [] { return std::make_unique<C>(); };
    // &C::Update names Component's own member unless C (or a base of it) overrides it.
    info->has_update = !std::is_same_v<decltype(&C::Update), void (Component::*)()>;
    using TriggerHook = void (Component::*)(GameObject&);
    info->has_trigger_enter = !std::is_same_v<decltype(&C::OnTriggerEnter), TriggerHook>;
    info->has_trigger_stay = !std::is_same_v<decltype(&C::OnTriggerStay), TriggerHook>;
    info->has_trigger_exit = !std::is_same_v<decltype(&C::OnTriggerExit), TriggerHook>;
    TypeInfo* raw = info.get();
    types_.push_back(std::move(info));
    index(raw);
    return Builder<C>(*raw);
}

}  // namespace korvalin
