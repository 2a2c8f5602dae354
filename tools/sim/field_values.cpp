/*
 * Works between script words and typed field values in two directions: one function builds a value
 * of a given kind from a word, the other tests an existing value against an expected word. Both
 * switch on the field's kind and share the parsers and the error for a word of the wrong form.
 * Lists are written as JSON arrays. Names are turned into references only when a value is built,
 * through the caller's resolver; a check compares the names of the things referred to instead.
 */
#include "sim/field_values.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "platform/core/game_object.h"
#include "platform/core/json_limits.h"
#include "sim/script_error.h"
#include "sim/values.h"

namespace korvalin::sim {

namespace {

using nlohmann::json;

// The switch cases below rely on this never returning: many end with a call to it and have no
// break, so a return would run on into the next kind.
[[noreturn]] void wrong(FieldKind kind, const Token& token, std::string_view expected) {
    throw ScriptError(fmt::format("a field of kind {} needs {}, not \"{}\"", to_string(kind), expected,
                                  quote_excerpt(token.text)));
}

// Only the bare word counts; a quoted "none" is the name of an object or template.
bool is_none(const Token& t) { return !t.quoted && t.text == "none"; }

// Broken JSON and valid JSON that is not an array, such as {"a": 1}, end in the same error. The
// types of the elements are left to the caller.
json list_json(FieldKind kind, const Token& token) {
    try {
        json j = parse_json_bounded(token.text);
        if (j.is_array()) return j;
    } catch (const JsonError&) {
    }
    wrong(kind, token, "a JSON list such as [1, 2] or [\"a\", \"b\"]");
}

// The limit itself still matches. NaN compares false with everything, so a NaN on either side
// never matches.
bool near(double a, double b, double tolerance) { return std::abs(a - b) <= tolerance; }

// Gives an empty name for an empty reference, so callers test the reference first; otherwise an
// expected "" would match a missing object.
std::string name_of(const ObjectRef& r) {
    const GameObject* o = r.get();
    return o ? o->name() : std::string();
}

}  // namespace

// The value returned holds the type that belongs to kind, which the setters depend on when they
// unpack it. An empty optional from a parser means the word does not fit and leads to wrong.
Value value_from_token(FieldKind kind, const Token& token, const ValueResolver& resolver) {
    const std::string& s = token.text;
    switch (kind) {
        case FieldKind::Bool:
            if (auto b = parse_bool(s)) return *b;
            wrong(kind, token, "true or false");
        case FieldKind::Int:
            // The range is checked before the cast, so 2147483648, one above the largest int, is
            // refused instead of being changed into another number.
            if (auto i = parse_integer(s); i && *i >= INT32_MIN && *i <= INT32_MAX) return static_cast<int>(*i);
            wrong(kind, token, "a whole number");
        case FieldKind::Float:
            if (auto d = parse_number(s)) return static_cast<float>(*d);
            wrong(kind, token, "a number");
        case FieldKind::Text: return s;
        case FieldKind::Vec2:
            if (auto v = parse_vec2(s)) return *v;
            wrong(kind, token, "x,y");
        case FieldKind::Vec3:
            if (auto v = parse_vec3(s)) return *v;
            wrong(kind, token, "x,y or x,y,z");
        case FieldKind::Color:
            if (auto c = parse_color(s)) return *c;
            wrong(kind, token, "#rrggbb, #rrggbbaa or r,g,b[,a]");
        case FieldKind::Object:
        case FieldKind::ComponentRef:
            // Component references are stored as an ObjectRef as well, so both kinds share this
            // path.
            if (is_none(token)) return ObjectRef{};
            return resolver.object(token);
        case FieldKind::Template:
            if (is_none(token)) return TemplateRef{};
            return resolver.template_named(s);
        case FieldKind::FloatList: {
            std::vector<float> out;
            for (const auto& e : list_json(kind, token)) {
                // The order matters: get<double> throws nlohmann's own exception on a non-number,
                // and converting a double beyond the float range is undefined. 1e39 lies above
                // FLT_MAX, about 3.4e38, and is refused before the conversion.
                if (!e.is_number() || std::abs(e.get<double>()) > static_cast<double>(FLT_MAX))
                    wrong(kind, token, "a list of numbers (within a float's range)");
                out.push_back(e.get<float>());
            }
            return out;
        }
        case FieldKind::TextList: {
            std::vector<std::string> out;
            for (const auto& e : list_json(kind, token)) {
                if (!e.is_string()) wrong(kind, token, "a list of texts");
                out.push_back(e.get<std::string>());
            }
            return out;
        }
        case FieldKind::ObjectList: {
            std::vector<ObjectRef> out;
            for (const auto& e : list_json(kind, token)) {
                // A null keeps its place as an empty reference, so later entries don't shift.
                // Strings go on as quoted tokens, which makes "none" inside a list a name and null
                // the way to write no object.
                if (e.is_null()) out.push_back({});
                else if (e.is_string()) out.push_back(resolver.object(Token{e.get<std::string>(), true}));
                else wrong(kind, token, "a list of object names or null");
            }
            return out;
        }
        case FieldKind::TemplateList: {
            std::vector<TemplateRef> out;
            for (const auto& e : list_json(kind, token)) {
                if (e.is_null()) out.push_back({});
                else if (e.is_string()) out.push_back(resolver.template_named(e.get<std::string>()));
                else wrong(kind, token, "a list of template names or null");
            }
            return out;
        }
        // Leaves the switch for the error below, as there is no script form to build bindings
        // from.
        case FieldKind::Bindings: break;
    }
    throw ScriptError(fmt::format("a field of kind {} cannot be set from a script", to_string(kind)));
}

// The actual value must hold the type that belongs to kind, or std::get throws. Its text is stored
// first, so the result carries it whether or not the check succeeds.
MatchResult match_value(const Value& actual, FieldKind kind, const Token& expected, double tolerance) {
    MatchResult r;
    r.found = format_value(actual);
    const std::string& s = expected.text;
    switch (kind) {
        case FieldKind::Bool: {
            auto b = parse_bool(s);
            if (!b) wrong(kind, expected, "true or false");
            r.ok = std::get<bool>(actual) == *b;
            break;
        }
        case FieldKind::Int: {
            auto i = parse_integer(s);
            if (!i) wrong(kind, expected, "a whole number");
            r.ok = std::get<int>(actual) == *i;
            break;
        }
        case FieldKind::Float: {
            auto d = parse_number(s);
            if (!d) wrong(kind, expected, "a number");
            // The comparison is made in double: a float 0.1 differs from the parsed 0.1 by about
            // 1.5e-9, so an exact test would fail where the default tolerance of 1e-4 passes.
            r.ok = near(std::get<float>(actual), *d, tolerance);
            break;
        }
        case FieldKind::Text: r.ok = std::get<std::string>(actual) == s; break;
        case FieldKind::Vec2: {
            auto v = parse_vec2(s);
            if (!v) wrong(kind, expected, "x,y");
            const Vec2 a = std::get<Vec2>(actual);
            r.ok = near(a.x, v->x, tolerance) && near(a.y, v->y, tolerance);
            break;
        }
        case FieldKind::Vec3: {
            auto v = parse_vec3(s);
            if (!v) wrong(kind, expected, "x,y or x,y,z");
            const Vec3 a = std::get<Vec3>(actual);
            const bool with_z = std::count(s.begin(), s.end(), ',') == 2;  // x,y leaves z out of the check
            // For an actual (1, 2, 7) the word "1,2" matches, while "1,2,0" fails on z.
            r.ok = near(a.x, v->x, tolerance) && near(a.y, v->y, tolerance) && (!with_z || near(a.z, v->z, tolerance));
            break;
        }
        case FieldKind::Color: {
            auto c = parse_color(s);
            if (!c) wrong(kind, expected, "#rrggbb, #rrggbbaa or r,g,b[,a]");
            r.ok = std::get<Color>(actual) == *c;
            break;
        }
        case FieldKind::Object:
        case FieldKind::ComponentRef: {
            const ObjectRef& ref = std::get<ObjectRef>(actual);
            // Compares names, not identity, so another object with the same name matches too. The
            // reference must be set for a name to match.
            r.ok = is_none(expected) ? !ref : (ref && name_of(ref) == s);
            break;
        }
        case FieldKind::Template: {
            const TemplateRef& t = std::get<TemplateRef>(actual);
            // An empty template name stands for no template.
            r.ok = is_none(expected) ? t.name.empty() : t.name == s;
            break;
        }
        case FieldKind::FloatList: {
            const auto& a = std::get<std::vector<float>>(actual);
            const json e = list_json(kind, expected);
            r.ok = e.size() == a.size();
            // r.ok is both the result and the loop's guard: lists of unequal length are never
            // indexed, and the first mismatch ends the loop. Later entries are then not looked at,
            // so [1, "x"] against 5, 2 is a plain mismatch, but against 1, 2 it throws at "x".
            for (std::size_t i = 0; r.ok && i < a.size(); ++i) {
                if (!e[i].is_number()) wrong(kind, expected, "a list of numbers");
                r.ok = near(a[i], e[i].get<double>(), tolerance);
            }
            break;
        }
        case FieldKind::TextList: {
            const auto& a = std::get<std::vector<std::string>>(actual);
            const json e = list_json(kind, expected);
            r.ok = e.size() == a.size();
            for (std::size_t i = 0; r.ok && i < a.size(); ++i) {
                if (!e[i].is_string()) wrong(kind, expected, "a list of texts");
                r.ok = a[i] == e[i].get<std::string>();
            }
            break;
        }
        case FieldKind::ObjectList: {
            const auto& a = std::get<std::vector<ObjectRef>>(actual);
            const json e = list_json(kind, expected);
            r.ok = e.size() == a.size();
            for (std::size_t i = 0; r.ok && i < a.size(); ++i) {
                // null matches only an empty reference, and a string only a set one with that
                // name.
                if (e[i].is_null()) r.ok = !a[i];
                else if (e[i].is_string()) r.ok = a[i] && name_of(a[i]) == e[i].get<std::string>();
                else wrong(kind, expected, "a list of object names or null");
            }
            break;
        }
        case FieldKind::TemplateList: {
            const auto& a = std::get<std::vector<TemplateRef>>(actual);
            const json e = list_json(kind, expected);
            r.ok = e.size() == a.size();
            for (std::size_t i = 0; r.ok && i < a.size(); ++i) {
                if (e[i].is_null()) r.ok = a[i].name.empty();
                else if (e[i].is_string()) r.ok = a[i].name == e[i].get<std::string>();
                else wrong(kind, expected, "a list of template names or null");
            }
            break;
        }
        // Compared as text, so the expected word must equal what format_value prints, character
        // for character.
        case FieldKind::Bindings: r.ok = r.found == s; break;
    }
    return r;
}

}  // namespace korvalin::sim
