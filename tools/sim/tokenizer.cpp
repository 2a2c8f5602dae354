/*
 * Splits a script line into words at blanks, with double quotes protecting blanks inside a word.
 * Quoted and bare pieces that touch join into one token, and its quoted flag tells later stages
 * whether to read special characters.
 */
#include "sim/tokenizer.h"

#include "sim/script_error.h"

namespace korvalin::sim {

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace

bool is_comment_or_blank(std::string_view line) {
    for (char c : line) {
        if (is_blank(c)) continue;
        // The first non-blank character decides, so a # further along, as in a tag selector, is
        // kept.
        return c == '#';
    }
    return true;
}

std::vector<Token> tokenize(std::string_view line) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        if (is_blank(line[i])) {
            ++i;
            continue;
        }
        Token token;
        bool any_bare = false;
        int quoted_parts = 0;
        while (i < line.size() && !is_blank(line[i])) {
            if (line[i] != '"') {
                token.text += line[i++];
                any_bare = true;
                continue;
            }
            ++quoted_parts;
            const std::size_t opened_at = i++;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // Before any other character the backslash is kept as it stands.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    token.text += line[i++];
                    continue;
                }
                if (c == '\\' && i < line.size() && line[i] == 'n') {
                    token.text += '\n';
                    ++i;
                    continue;
                }
                token.text += c;
            }
            if (!closed)
                throw ScriptError("the quote opened at column " + std::to_string(opened_at + 1) + " is not closed");
        }
        // `"a b"` is quoted; `x="a b"` gives the text `x=a b` but is not. `""` yields an empty
        // quoted token rather than none.
        token.quoted = quoted_parts == 1 && !any_bare;
        tokens.push_back(std::move(token));
    }
    return tokens;
}

}  // namespace korvalin::sim
