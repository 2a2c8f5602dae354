#pragma once
// Appends little-endian numbers and length-prefixed strings to a packet.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace korvalin::net {

class ByteWriter {
public:
    void u8(std::uint8_t value) { bytes_.push_back(value); }
    void u16(std::uint16_t value) {
        bytes_.push_back(static_cast<std::uint8_t>(value & 0xFFu));
        bytes_.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    void u32(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            bytes_.push_back(static_cast<std::uint8_t>((value >> shift) & 0xFFu));
    }
    // One length byte, then the bytes. Callers keep texts within 255 bytes;
    // a longer one is cut so the packet stays well formed.
    void str8(std::string_view text);
    // Two length bytes, then the bytes (cut at 65535).
    void bytes16(std::span<const std::uint8_t> data);
    // The bytes without a length: only for the last field of a message.
    void rest(std::span<const std::uint8_t> data) { bytes_.insert(bytes_.end(), data.begin(), data.end()); }

    std::size_t size() const { return bytes_.size(); }
    std::vector<std::uint8_t>& bytes() { return bytes_; }
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace korvalin::net
