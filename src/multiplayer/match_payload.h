#pragma once
// Numbers in the match messages' payloads: little endian, as on the wire.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvalin::match_payload {

inline void put_u16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void put_u32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put_u16(out, static_cast<std::uint16_t>(value));
    put_u16(out, static_cast<std::uint16_t>(value >> 16));
}

// The caller has checked that the bytes are there.
inline std::uint16_t u16_at(const std::vector<std::uint8_t>& in, std::size_t at) {
    return static_cast<std::uint16_t>(in[at] | (in[at + 1] << 8));
}

inline std::uint32_t u32_at(const std::vector<std::uint8_t>& in, std::size_t at) {
    return u16_at(in, at) | (static_cast<std::uint32_t>(u16_at(in, at + 2)) << 16);
}

}  // namespace korvalin::match_payload
