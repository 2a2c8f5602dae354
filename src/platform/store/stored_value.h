#pragma once
// One value of the save store together with its type.
//
// A float is kept as its 32-bit pattern, so every float (negative zero,
// denormals, NaN payloads) comes back bit for bit, in memory and in the file.
#include <cstdint>
#include <string>
#include <variant>

namespace korvalin {

struct FloatBits {
    std::uint32_t bits = 0;
    bool operator==(const FloatBits&) const = default;
};

// The alternative index is also the type number written to the file.
using StoredValue = std::variant<std::int32_t, FloatBits, bool, std::string>;

enum class StoredType : int { Int = 0, Float = 1, Bool = 2, Text = 3 };

inline StoredType type_of(const StoredValue& value) { return static_cast<StoredType>(value.index()); }

constexpr const char* type_name(StoredType type) {
    switch (type) {
        case StoredType::Int: return "int";
        case StoredType::Float: return "float";
        case StoredType::Bool: return "bool";
        case StoredType::Text: return "text";
    }
    return "unknown";
}

}  // namespace korvalin
