#pragma once
// Reads the fields of one packet with a bounds check on every read. The first
// read past the end, or a string longer than its limit, marks the reader
// failed; later reads return zero values, so decoders check once at the end.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace korvalin::net {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::uint8_t u8();
    std::uint16_t u16();
    std::uint32_t u32();
    // A one-byte length and the text; fails when longer than max_bytes.
    std::string str8(std::size_t max_bytes);
    // A two-byte length and the bytes; fails when longer than max_bytes.
    std::vector<std::uint8_t> bytes16(std::size_t max_bytes);
    // Everything left; fails when more than max_bytes.
    std::vector<std::uint8_t> rest(std::size_t max_bytes);

    bool ok() const { return ok_; }
    bool at_end() const { return pos_ == data_.size(); }
    std::size_t remaining() const { return data_.size() - pos_; }
    // What went wrong first, for the log.
    const char* problem() const { return problem_; }

private:
    bool take(std::size_t count, const char* what);
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
    bool ok_ = true;
    const char* problem_ = "";
};

}  // namespace korvalin::net
