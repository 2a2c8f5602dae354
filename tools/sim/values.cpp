/*
 * Turns script text into numbers, bools, vectors and colours, and turns field values back into
 * text. Each parser returns an empty optional when the text doesn't fit, so callers must test the
 * result before using it. Vectors and comma-separated colours are cut up by number_list, which
 * hands every part to parse_number; its range check is what lets the later casts to float stay in
 * range. In the other direction, format_value picks the text by the type held in the Value, and
 * all its floats go through format_number. The functions share no state.
 */
#include "sim/values.h"

#include <fmt/format.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <vector>

#include "platform/core/game_object.h"

namespace korvalin::sim {

namespace {

// The result is a view into the caller's text, so it lives only as long as that text does.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Splits "a,b,c" into numbers; nothing when a part is not a number.
std::optional<std::vector<double>> number_list(std::string_view text) {
    std::vector<double> out;
    while (true) {
        const auto comma = text.find(',');
        // Without a comma, substr(0, npos) takes all that is left. An empty part fails in
        // parse_number, so "1,,2", "1,2," and an empty text all give nothing, and a returned list
        // holds at least one number.
        auto v = parse_number(trim(text.substr(0, comma)));
        if (!v) return std::nullopt;
        out.push_back(*v);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return out;
}

// The power of ten of a number's first significant digit ("0.05" -> -2,
// "12e3" -> 4); only its sign is used, to tell a tiny number from a huge one.
long decimal_exponent(std::string_view text) {
    if (!text.empty() && text.front() == '-') text.remove_prefix(1);
    long exponent = 0;
    if (const auto e = text.find_first_of("eE"); e != std::string_view::npos) {
        std::string_view digits = text.substr(e + 1);
        // std::from_chars reads a leading '-' but not a '+', so the plus has to go first.
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
        text = text.substr(0, e);
    }
    // With no '.', the point counts as standing just after the last digit.
    const auto point = std::min(text.find('.'), text.size());
    const auto significant = text.find_first_of("123456789");
    if (significant == std::string_view::npos) return exponent;
    // Before the point, the distance includes the digit itself, hence the - 1. For "0.0012e-2" the
    // point is at 1 and the first significant digit at 4, so the position is -3 and the result -5.
    const long position = significant < point ? static_cast<long>(point - significant) - 1
                                              : -static_cast<long>(significant - point);
    return exponent + position;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The bare none for an empty reference differs from an object that is really called none, which
// prints in quotes.
std::string object_name(const ObjectRef& ref) {
    const GameObject* o = ref.get();
    return o ? quoted(o->name()) : std::string("none");
}

template <class T, class Fn>
std::string list(const std::vector<T>& items, Fn&& each) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += each(items[i]);
    }
    return out + "]";
}

}  // namespace

std::optional<double> parse_number(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    double v = 0;
    const auto [end, ec] = std::from_chars(first, last, v);
    // The number must use up the whole text, so "3x" fails. On a range error, end still points
    // past the matched number, so this test works before ec is looked at.
    if (end != last) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Beyond a double's range: too small rounds to zero, too large is no float.
        if (decimal_exponent(text) < 0) return text.front() == '-' ? -0.0 : 0.0;
        return std::nullopt;
    }
    // std::from_chars also accepts "inf" and "nan"; the isfinite test turns them away.
    if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
    // The engine keeps its numbers as floats: a number counts when it rounds to
    // a finite float. The largest float prints as 3.4028235e38, a little above
    // its exact value, so the text decides, read directly as a float.
    if (std::abs(v) > static_cast<double>(FLT_MAX)) {
        float f = 0;
        const auto [fend, fec] = std::from_chars(first, last, f);
        if (fec != std::errc() || fend != last || !std::isfinite(f)) return std::nullopt;
        // "3.4028235e38" read as a double lies just above FLT_MAX but rounds to it as a float, so
        // it is pulled back to FLT_MAX with its sign kept. "3.5e38" already failed the float read
        // above.
        return std::copysign(static_cast<double>(FLT_MAX), v);
    }
    return v;
}

std::optional<std::int64_t> parse_integer(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // "3.0" and "1e3" fail because reading stops before the end of the text; a number too big for
    // 64 bits fails through ec.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<bool> parse_bool(std::string_view text) {
    if (text == "true") return true;
    if (text == "false") return false;
    return std::nullopt;
}

std::optional<Vec2> parse_vec2(std::string_view text) {
    auto n = number_list(text);
    if (!n || n->size() != 2) return std::nullopt;
    return Vec2{static_cast<float>((*n)[0]), static_cast<float>((*n)[1])};
}

std::optional<Vec3> parse_vec3(std::string_view text) {
    auto n = number_list(text);
    if (!n || n->size() < 2 || n->size() > 3) return std::nullopt;
    return Vec3{static_cast<float>((*n)[0]), static_cast<float>((*n)[1]),
                n->size() == 3 ? static_cast<float>((*n)[2]) : 0.0f};
}

std::optional<Color> parse_color(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '#') {
        if (text.size() != 7 && text.size() != 9) return std::nullopt;
        std::uint8_t parts[4] = {0, 0, 0, 255};
        // Seven characters give three rounds and nine give four, so parts is never overrun, and
        // alpha stays 255 when only six digits are written.
        for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
            unsigned v = 0;
            const char* first = text.data() + 1 + i * 2;
            const auto [end, ec] = std::from_chars(first, first + 2, v, 16);
            // Reading "1g" succeeds after one digit, so end must be checked too, to make sure both
            // characters were hex digits.
            if (ec != std::errc() || end != first + 2) return std::nullopt;
            parts[i] = static_cast<std::uint8_t>(v);
        }
        return Color{parts[0], parts[1], parts[2], parts[3]};
    }
    auto n = number_list(text);
    if (!n || n->size() < 3 || n->size() > 4) return std::nullopt;
    std::uint8_t parts[4] = {0, 0, 0, 255};
    for (std::size_t i = 0; i < n->size(); ++i) {
        const double v = (*n)[i];
        // Checked before the cast, which would otherwise drop a fraction or go out of range:
        // "255.0" passes, "1.5" and "256" don't.
        if (v != std::floor(v) || v < 0 || v > 255) return std::nullopt;
        parts[i] = static_cast<std::uint8_t>(v);
    }
    return Color{parts[0], parts[1], parts[2], parts[3]};
}

std::string format_number(double value) {
    // Field values are floats: print the shortest text of the float, not of the double.
    const float f = static_cast<float>(value);
    // A float 0.1 widened to double is about 0.10000000149; it equals f, so it prints as 0.1. A
    // value that no float holds exactly, such as 16777217, prints as a double instead.
    if (static_cast<double>(f) == value) return fmt::format("{}", f);
    return fmt::format("{}", value);
}

// Alpha is always written, so a colour read from "255,0,0" prints as #ff0000ff, which parse_color
// accepts again.
std::string format_color(Color c) { return fmt::format("#{:02x}{:02x}{:02x}{:02x}", c.r, c.g, c.b, c.a); }

std::string format_value(const Value& value) {
    // std::visit needs a matching call for every type a Value can hold, so a type added there
    // needs an overload here.
    struct Visitor {
        std::string operator()(std::monostate) const { return "(nothing)"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const { return format_number(f); }
        std::string operator()(const std::string& s) const { return quoted(s); }
        std::string operator()(Vec2 v) const { return format_number(v.x) + "," + format_number(v.y); }
        std::string operator()(Vec3 v) const {
            return format_number(v.x) + "," + format_number(v.y) + "," + format_number(v.z);
        }
        std::string operator()(Color c) const { return format_color(c); }
        std::string operator()(const ObjectRef& r) const { return object_name(r); }
        std::string operator()(const TemplateRef& t) const { return t.name.empty() ? "none" : quoted(t.name); }
        std::string operator()(const std::vector<ObjectRef>& l) const { return list(l, object_name); }
        std::string operator()(const std::vector<TemplateRef>& l) const {
            return list(l, [](const TemplateRef& t) { return t.name.empty() ? std::string("none") : quoted(t.name); });
        }
        std::string operator()(const std::vector<float>& l) const {
            return list(l, [](float f) { return format_number(f); });
        }
        std::string operator()(const std::vector<std::string>& l) const { return list(l, quoted); }
        // Prints target, component.operation and then the argument, for example "Door" Lift.raise
        // 2. An argument that is neither a float nor a string adds nothing.
        std::string operator()(const std::vector<Binding>& l) const {
            return list(l, [](const Binding& b) {
                // Appended piece by piece: GCC 12 at -O3 misreads chained operator+ here (-Wrestrict).
                std::string s = object_name(b.target);
                s.append(" ").append(b.component).append(".").append(b.operation);
                if (const auto* f = std::get_if<float>(&b.argument)) s.append(" ").append(format_number(*f));
                if (const auto* t = std::get_if<std::string>(&b.argument)) s.append(" ").append(quoted(*t));
                return s;
            });
        }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace korvalin::sim
