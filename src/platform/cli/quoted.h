#pragma once
// What a user typed, made safe to echo in a message: in double quotes, with
// line breaks, other control characters and bytes that are not UTF-8 written
// as escapes, and cut short after a bounded length.
#include <cstddef>
#include <string>
#include <string_view>

namespace korvalin {

inline constexpr std::size_t kQuotedMaxChars = 60;

std::string quoted_input(std::string_view text, std::size_t max_chars = kQuotedMaxChars);

// True when the text is valid UTF-8 without control characters.
bool is_printable_utf8(std::string_view text);

}  // namespace korvalin
