#pragma once
// Reads the words of one command in order, with messages that say what was
// expected where.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/tokenizer.h"

namespace korvalin::sim {

class Args {
public:
    explicit Args(const std::vector<Token>& tokens, std::size_t first = 0) : tokens_(tokens), at_(first) {}

    bool empty() const { return at_ >= tokens_.size(); }
    std::size_t left() const { return empty() ? 0 : tokens_.size() - at_; }
    // The next word without taking it; nullptr at the end.
    const Token* peek(std::size_t ahead = 0) const;

    // Each takes the next word; `what` names it in the message when it is missing or wrong.
    const Token& next(std::string_view what);
    std::string word(std::string_view what) { return next(what).text; }
    double number(std::string_view what);
    std::int64_t integer(std::string_view what);
    // One of `choices`, as written.
    std::string choice(std::string_view what, const std::vector<std::string_view>& choices);

    // Fails when words are left over.
    void finish() const;

private:
    const std::vector<Token>& tokens_;
    std::size_t at_;
};

}  // namespace korvalin::sim
