/*
 * Writes, prints and checks save keys by a type name given in the script. Every entry point first
 * passes the name through check_type, which lets the last branch of each chain stand for text
 * without testing for it. Script values are converted by the small helpers, which throw
 * ScriptError through wrong() when the text does not fit. match_key also compares the stored type
 * and watches the log, since a typed read alone cannot reveal a key of another type.
 */
#include "sim/store_keys.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

#include "platform/core/log.h"
#include "platform/store/save_store.h"
#include "sim/script_error.h"
#include "sim/values.h"

namespace korvalin::sim {

namespace {

[[noreturn]] void wrong(std::string_view type, const Token& value) {
    throw ScriptError(fmt::format("\"{}\" is not a {} value", value.text, type));
}

std::int32_t int_value(const Token& value) {
    const auto v = parse_integer(value.text);
    // The range is tested before the cast, so 2147483648 is refused instead of being cut down to
    // another number.
    if (!v || *v < INT32_MIN || *v > INT32_MAX) wrong("32-bit int", value);
    return static_cast<std::int32_t>(*v);
}

float float_value(const Token& value) {
    const auto v = parse_number(value.text);
    if (!v) wrong("float", value);
    return static_cast<float>(*v);
}

bool bool_value(const Token& value) {
    const auto v = parse_bool(value.text);
    if (!v) wrong("bool (true or false)", value);
    return *v;
}

void check_type(std::string_view type) {
    // The comparison is exact: "Int" is refused.
    for (auto t : key_types())
        if (t == type) return;
    throw ScriptError(fmt::format("\"{}\" is not a key type: int, float, bool or text", type));
}

}  // namespace

const std::vector<std::string_view>& key_types() {
    static const std::vector<std::string_view> types = {"int", "float", "bool", "text"};
    return types;
}

// The value is converted before the store is called, so a malformed one leaves the key unchanged.
void write_key(SaveStore& store, const std::string& key, std::string_view type, const Token& value) {
    check_type(type);
    if (type == "int") store.WriteInt(key, int_value(value));
    else if (type == "float") store.WriteFloat(key, float_value(value));
    else if (type == "bool") store.WriteBool(key, bool_value(value));
    else store.WriteText(key, value.text);
}

std::string read_key(SaveStore& store, const std::string& key, std::string_view type) {
    check_type(type);
    // Tested before the typed read, so a missing key is not shown as a zero or an empty text.
    if (!store.Exists(key)) return "absent";
    if (type == "int") return fmt::format("int {}", store.ReadInt(key));
    if (type == "float") return "float " + format_number(store.ReadFloat(key));
    if (type == "bool") return store.ReadBool(key) ? "bool true" : "bool false";
    return fmt::format("text \"{}\"", store.ReadText(key));
}

MatchResult match_key(SaveStore& store, const Log& log, const std::string& key, std::string_view type,
                      const Token& expected) {
    check_type(type);
    MatchResult r;
    if (!store.Exists(key)) {
        r.found = "absent";
        return r;
    }
    // Parse the expectation first: a malformed one is a script error, not a failed check.
    const std::size_t lines_before = log.written();
    if (type == "int") {
        const std::int32_t want = int_value(expected);
        const std::int32_t got = store.ReadInt(key);
        r.ok = got == want;
        r.found = fmt::format("int {}", got);
    } else if (type == "float") {
        const float want = float_value(expected);
        const float got = store.ReadFloat(key);
        // Both sides are narrowed to float first, so a stored 0.1 meets an expected 0.1 with
        // difference 0. The tolerance covers results of arithmetic, and a NaN on either side
        // fails.
        r.ok = std::abs(static_cast<double>(got) - static_cast<double>(want)) <= kDefaultTolerance;
        r.found = "float " + format_number(got);
    } else if (type == "bool") {
        const bool want = bool_value(expected);
        const bool got = store.ReadBool(key);
        r.ok = got == want;
        r.found = got ? "bool true" : "bool false";
    } else {
        const std::string got = store.ReadText(key);
        r.ok = got == expected.text;
        r.found = fmt::format("text \"{}\"", got);
    }
    // A key of another type reads as the zero of the type asked for, and the
    // store warns only on the first such read: the stored type decides.
    if (const auto stored = store.TypeOf(key); stored && type_name(*stored) != type) {
        r.ok = false;
        r.found += fmt::format(" (the key is stored as {})", type_name(*stored));
    } else if (log.written() > lines_before) {
        r.ok = false;
        r.found += " (the store warned: " + log.lines().back() + ")";
    }
    return r;
}

}  // namespace korvalin::sim
