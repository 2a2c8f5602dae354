#include "platform/core/json_limits.h"

#include <fmt/format.h>

#include <algorithm>

namespace korvalin {

using nlohmann::json;

namespace {

// The deepest nesting of lists and objects in `text`, looking no further
// than one past `limit`. Brackets inside strings do not count. (A parser
// callback could do this too, but nlohmann_json's callback parser takes
// quadratic time over long lists.)
int nesting(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool in_string = false;
    for (std::size_t at = 0; at < text.size() && deepest <= limit; ++at) {
        const char c = text[at];
        if (in_string) {
            if (c == '\\') ++at;
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

json parse(std::string_view text) {
    if (nesting(text, kMaxJsonDepth) > kMaxJsonDepth)
        throw JsonError(fmt::format("lists and objects nest deeper than {} levels", kMaxJsonDepth));
    try {
        return json::parse(text);
    } catch (const json::exception& e) {  // parse errors, and numbers too large to keep
        throw JsonError(quote_excerpt(e.what(), 4 * kMaxQuoteBytes));
    }
}

// The length of the UTF-8 sequence starting at `text[at]`, or 0 when it is none.
std::size_t utf8_sequence(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
    return length;
}

}  // namespace

json parse_json_bounded(std::istream& in) {
    // In blocks: a character at a time through the stream buffer cost a
    // sixth of the time the game data takes to read and parse.
    std::string text;
    char block[1 << 15];
    while (in.read(block, sizeof block) || in.gcount() > 0) text.append(block, static_cast<std::size_t>(in.gcount()));
    return parse(text);
}
json parse_json_bounded(std::string_view text) { return parse(text); }

std::string quote_excerpt(std::string_view text, std::size_t max_bytes) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size() && out.size() < max_bytes) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = utf8_sequence(text, at);
        if (length == 0 || byte < 0x20 || byte == 0x7F) {
            out += fmt::format("\\x{:02X}", byte);
            ++at;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    if (at < text.size()) out += fmt::format("… ({} bytes)", text.size());
    return out;
}

std::string json_excerpt(const json& value) {
    // Replacement characters in place of invalid UTF-8 rather than an exception.
    return quote_excerpt(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // namespace korvalin
