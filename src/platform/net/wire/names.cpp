/*
 * Checks and cleans player-chosen text one code point at a time. One UTF-8 decoder underlies the
 * length count, the control character test and the log cleaning, so all three agree on what counts
 * as valid. The name checks return nothing for good text and otherwise a sentence for the refusal.
 * Nothing is kept between calls.
 */
#include "platform/net/wire/names.h"

#include <cstdint>

#include "platform/net/wire/protocol_constants.h"

namespace korvalin::net {
namespace {

// Decodes one code point at text[pos]; advances pos. Nothing when invalid.
std::optional<std::uint32_t> next_code_point(std::string_view text, std::size_t& pos) {
    // Bytes are read as unsigned, since a plain char may be signed and the mask and range tests
    // below would then misfire.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(pos);
    std::size_t extra = 0;
    std::uint32_t value = 0;
    std::uint32_t minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        value = lead & 0x1Fu;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        value = lead & 0x0Fu;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        value = lead & 0x07u;
        minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // The remaining bytes include the lead byte, so a sequence needs extra + 1 of them. Callers
    // pass pos < text.size(), which keeps the subtraction from wrapping.
    if (text.size() - pos <= extra) return std::nullopt;
    for (std::size_t i = 1; i <= extra; ++i) {
        const std::uint8_t next = byte(pos + i);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC.
        value = (value << 6) | (next & 0x3Fu);
    }
    // The minimum rejects overlong forms: C0 AF decodes to 0x2F, below 0x80.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    pos += extra + 1;
    return value;
}

bool is_control(std::uint32_t code_point) {
    return code_point < 0x20 || code_point == 0x7F || (code_point >= 0x80 && code_point <= 0x9F);
}

std::optional<std::string> text_problem(std::string_view text, std::string_view what, std::size_t max_chars) {
    // The order matters: has_control_character stops at the first invalid byte, so validity is
    // settled first. The limit counts code points, not bytes.
    const auto length = utf8_length(text);
    if (!length) return std::string(what) + " is not valid UTF-8";
    if (has_control_character(text)) return std::string(what) + " holds a control character";
    if (*length > max_chars)
        return std::string(what) + " has " + std::to_string(*length) + " characters, at most " +
               std::to_string(max_chars) + " are allowed";
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> utf8_length(std::string_view text) {
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (!next_code_point(text, pos)) return std::nullopt;
        ++count;
    }
    return count;
}

bool has_control_character(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto code_point = next_code_point(text, pos);
        if (!code_point) return false;
        if (is_control(*code_point)) return true;
    }
    return false;
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = pos;
        const auto code_point = next_code_point(text, pos);
        if (!code_point) {
            out += '?';
            pos = start + 1;
        } else if (is_control(*code_point)) {
            out += '?';
        } else {
            out.append(text.substr(start, pos - start));
        }
    }
    return out;
}

std::optional<std::string> room_name_problem(std::string_view name) {
    // text_problem accepts empty text, so the empty room name is refused here.
    if (name.empty()) return std::string("room name is empty");
    return text_problem(name, "room name", kMaxRoomNameChars);
}

std::optional<std::string> nickname_problem(std::string_view nickname) {
    return text_problem(nickname, "nickname", kMaxNicknameChars);
}

}  // namespace korvalin::net
