#pragma once
// Splits a script line into words. Words are separated by blanks; a text in
// double quotes is one word and may hold blanks (\" and \\ escape a quote and
// a backslash). Quoted and bare parts next to each other join into one word:
// "Tower 1":2 is the word `Tower 1:2`.
#include <string>
#include <string_view>
#include <vector>

namespace korvalin::sim {

struct Token {
    std::string text;
    bool quoted = false;  // the whole word was one quoted text
    friend bool operator==(const Token&, const Token&) = default;
};

// True for a blank line and for a line whose first non-blank character is '#'.
bool is_comment_or_blank(std::string_view line);

// Throws ScriptError on an unterminated quote.
std::vector<Token> tokenize(std::string_view line);

}  // namespace korvalin::sim
