/*
 * Walks a cursor over a token vector that Args holds only by reference, so the vector must outlive
 * both the Args and the Token references it returns. The typed readers go through next, which
 * moves the cursor before the text is checked: a word that fails to parse has already been taken.
 */
#include "sim/args.h"

#include <fmt/format.h>

#include "sim/script_error.h"
#include "sim/values.h"

namespace korvalin::sim {

const Token* Args::peek(std::size_t ahead) const {
    // With three words and the cursor at 2, peek(0) is the last word and peek(1) is nullptr.
    return at_ + ahead < tokens_.size() ? &tokens_[at_ + ahead] : nullptr;
}

const Token& Args::next(std::string_view what) {
    if (empty()) throw ScriptError(fmt::format("missing {}", what));
    return tokens_[at_++];
}

double Args::number(std::string_view what) {
    const Token& t = next(what);
    if (auto v = parse_number(t.text)) return *v;
    throw ScriptError(fmt::format("{} must be a number, not \"{}\"", what, t.text));
}

std::int64_t Args::integer(std::string_view what) {
    const Token& t = next(what);
    if (auto v = parse_integer(t.text)) return *v;
    throw ScriptError(fmt::format("{} must be a whole number, not \"{}\"", what, t.text));
}

std::string Args::choice(std::string_view what, const std::vector<std::string_view>& choices) {
    const Token& t = next(what);
    for (auto c : choices)
        if (t.text == c) return t.text;
    throw ScriptError(fmt::format("{} must be one of {}, not \"{}\"", what, fmt::join(choices, ", "), t.text));
}

void Args::finish() const {
    if (empty()) return;
    std::vector<std::string> rest;
    for (std::size_t i = at_; i < tokens_.size(); ++i) rest.push_back(tokens_[i].text);
    throw ScriptError(fmt::format("unexpected words at the end: {}", fmt::join(rest, " ")));
}

}  // namespace korvalin::sim
