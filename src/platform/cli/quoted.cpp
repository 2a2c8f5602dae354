/*
 * Makes typed text printable by walking it one UTF-8 sequence at a time. sequence_length decodes
 * and checks a sequence; quoted_input then copies or escapes it, while is_printable_utf8 stops at
 * the first bad or control character.
 */
#include "platform/cli/quoted.h"

#include <fmt/format.h>

#include <cstdint>

namespace korvalin {

namespace {

// Length of the UTF-8 sequence starting at `at`, 0 when it is not one
// (overlong forms, surrogates and values above U+10FFFF included).
std::size_t sequence_length(std::string_view text, std::size_t at, char32_t& code_point) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    std::size_t length = 0;
    char32_t value = 0;
    if (first < 0x80) return code_point = first, 1;
    if ((first & 0xE0) == 0xC0) length = 2, value = first & 0x1F;
    else if ((first & 0xF0) == 0xE0) length = 3, value = first & 0x0F;
    else if ((first & 0xF8) == 0xF0) length = 4, value = first & 0x07;
    else return 0;
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    // The least value that needs each length, indexed by length. The bytes C3 A9 give 3 << 6 |
    // 0x29 = 0xE9, which is at least 0x80 and passes; C0 80 gives 0 and is refused as overlong.
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kLeast[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    code_point = value;
    return length;
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

std::string quoted_input(std::string_view text, std::size_t max_chars) {
    std::string out = "\"";
    std::size_t chars = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        // Tested only while text remains, so a text of exactly max_chars is not cut. An escape
        // counts as one character, so the result can be longer than the limit.
        if (chars == max_chars) {
            out += fmt::format("\"... ({} bytes in all)", text.size());
            return out;
        }
        char32_t c = 0;
        const std::size_t length = sequence_length(text, at, c);
        if (length == 0) {
            out += fmt::format("\\x{:02x}", static_cast<unsigned char>(text[at]));
            // Only the bad byte is skipped, so a valid character right after it is still read
            // whole.
            ++at;
        } else {
            if (c == '\n') out += "\\n";
            else if (c == '\t') out += "\\t";
            else if (c == '\r') out += "\\r";
            else if (c == '"' || c == '\\') out += '\\', out += static_cast<char>(c);
            else if (is_control(c)) out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c));
            else out.append(text.substr(at, length));
            at += length;
        }
        ++chars;
    }
    return out + "\"";
}

bool is_printable_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        const std::size_t length = sequence_length(text, at, c);
        if (length == 0 || is_control(c)) return false;
        at += length;
    }
    return true;
}

}  // namespace korvalin
