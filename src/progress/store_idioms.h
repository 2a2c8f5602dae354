#pragma once
// The two ways every component uses the save store:
//   read with fallback: if the key exists take it, else keep the field's own value;
//   seed on absence: if the key is absent, write a first value and use it.
// And the one way every balance change is made: re-read "Coin" right before.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/store/save_store.h"

namespace korvalin {

inline void read_into(const SaveStore& s, std::string_view key, int& field) {
    if (s.Exists(key)) field = s.ReadInt(key);
}
inline void read_into(const SaveStore& s, std::string_view key, float& field) {
    if (s.Exists(key)) field = s.ReadFloat(key);
}
inline void read_into(const SaveStore& s, std::string_view key, bool& field) {
    if (s.Exists(key)) field = s.ReadBool(key);
}
inline void read_into(const SaveStore& s, std::string_view key, std::string& field) {
    if (s.Exists(key)) field = s.ReadText(key);
}

// The stored value, or `fallback` when the key is absent.
template <class T>
T read_or(const SaveStore& s, std::string_view key, T fallback) {
    read_into(s, key, fallback);
    return fallback;
}

inline int seed_int(SaveStore& s, std::string_view key, int first) {
    if (!s.Exists(key)) {
        s.WriteInt(key, first);
        return first;
    }
    return s.ReadInt(key);
}

// Adds to a balance without passing the largest 32-bit value (or the smallest).
inline std::int32_t saturating_add(std::int32_t a, std::int64_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(sum);
}

// Every change of the coin balance outside a level: re-read "Coin" (keeping
// `copy` when the key is absent), add `amount` (negative to spend), write the
// result at once and return it. `copy` is updated to the new balance.
std::int32_t change_coins(SaveStore& store, std::int32_t& copy, std::int64_t amount);

}  // namespace korvalin
