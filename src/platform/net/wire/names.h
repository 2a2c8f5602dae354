#pragma once
// Rules for the texts players choose: room names and nicknames. Both sides
// use the same check: the client to refuse early, the server as the authority.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvalin::net {

// Number of code points if the text is valid UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF), otherwise nothing.
std::optional<std::size_t> utf8_length(std::string_view text);

// True if the text holds a C0 or C1 control character or DEL.
// Only meaningful for valid UTF-8.
bool has_control_character(std::string_view text);

// The text with every byte that is not valid UTF-8, and every control
// character, replaced by '?': safe to put in a log line or a refusal.
std::string printable(std::string_view text);

// Empty when the name is acceptable, otherwise why not (for the refusal).
std::optional<std::string> room_name_problem(std::string_view name);
// Nicknames may be empty: a player who never typed a name still plays.
std::optional<std::string> nickname_problem(std::string_view nickname);

}  // namespace korvalin::net
