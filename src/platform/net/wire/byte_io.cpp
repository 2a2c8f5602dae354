/*
 * Writes length-prefixed text and bytes, and reads packet fields back with integers low byte
 * first. The writers cut input that their prefix cannot describe, whereas the readers fail on a
 * length over the caller's limit. pos_ moves only after a check has passed, so it never exceeds
 * the packet size.
 */
#include <algorithm>

#include "platform/net/wire/byte_reader.h"
#include "platform/net/wire/byte_writer.h"

namespace korvalin::net {

// A 300-byte text is written as length 255 and its first 255 bytes, so prefix and content agree.
void ByteWriter::str8(std::string_view text) {
    const std::size_t length = std::min<std::size_t>(text.size(), 0xFF);
    u8(static_cast<std::uint8_t>(length));
    bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
}

void ByteWriter::bytes16(std::span<const std::uint8_t> data) {
    const std::size_t length = std::min<std::size_t>(data.size(), 0xFFFF);
    u16(static_cast<std::uint16_t>(length));
    bytes_.insert(bytes_.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length));
}

bool ByteReader::take(std::size_t count, const char* what) {
    if (!ok_) return false;
    // Comparing with what is left avoids the overflow that pos_ + count could have. With 10 bytes
    // and pos_ at 8, a u32 needs 4 but 2 remain, so it fails and pos_ stays at 8.
    if (count > data_.size() - pos_) {
        ok_ = false;
        problem_ = what;
        return false;
    }
    return true;
}

std::uint8_t ByteReader::u8() {
    if (!take(1, "packet ends inside a field")) return 0;
    return data_[pos_++];
}

std::uint16_t ByteReader::u16() {
    if (!take(2, "packet ends inside a field")) return 0;
    const auto value = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return value;
}

std::uint32_t ByteReader::u32() {
    if (!take(4, "packet ends inside a field")) return 0;
    std::uint32_t value = 0;
    // Starts at the highest byte: 01 02 00 00 gives 0x0201, which is 513.
    for (int i = 3; i >= 0; --i) value = (value << 8) | data_[pos_ + static_cast<std::size_t>(i)];
    pos_ += 4;
    return value;
}

std::string ByteReader::str8(std::size_t max_bytes) {
    const std::size_t length = u8();
    // A failed u8() returns 0, which would otherwise pass for an empty text.
    if (!ok_) return {};
    if (length > max_bytes) {
        ok_ = false;
        problem_ = "text field longer than its limit";
        return {};
    }
    if (!take(length, "text runs past the end of the packet")) return {};
    std::string text(reinterpret_cast<const char*>(data_.data() + pos_), length);
    pos_ += length;
    return text;
}

std::vector<std::uint8_t> ByteReader::bytes16(std::size_t max_bytes) {
    const std::size_t length = u16();
    if (!ok_) return {};
    if (length > max_bytes) {
        ok_ = false;
        problem_ = "data field longer than its limit";
        return {};
    }
    if (!take(length, "data runs past the end of the packet")) return {};
    std::vector<std::uint8_t> out(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                  data_.begin() + static_cast<std::ptrdiff_t>(pos_ + length));
    pos_ += length;
    return out;
}

// Needs no take(), since it cannot ask for more than remains; with nothing left it returns an
// empty vector and the reader stays ok.
std::vector<std::uint8_t> ByteReader::rest(std::size_t max_bytes) {
    if (!ok_) return {};
    if (remaining() > max_bytes) {
        ok_ = false;
        problem_ = "payload longer than its limit";
        return {};
    }
    std::vector<std::uint8_t> out(data_.begin() + static_cast<std::ptrdiff_t>(pos_), data_.end());
    pos_ = data_.size();
    return out;
}

}  // namespace korvalin::net
