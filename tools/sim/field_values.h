#pragma once
// Field values from script words (for `set`) and checks of field values
// against script words (for `expect field` and selector filters).
#include <functional>
#include <string>

#include "platform/core/reflection.h"
#include "sim/tokenizer.h"

namespace korvalin::sim {

// How words that name objects and templates become references.
struct ValueResolver {
    std::function<ObjectRef(const Token& selector)> object;  // `none` is handled before
    std::function<TemplateRef(const std::string& name)> template_named;
};

// Throws ScriptError when the word does not fit the kind.
Value value_from_token(FieldKind kind, const Token& token, const ValueResolver& resolver);

struct MatchResult {
    bool ok = false;
    std::string found;  // the actual value as text
};

// Numbers (and the parts of vectors and number lists) match within
// `tolerance`; objects and templates by name or `none`; the rest exactly.
// Throws ScriptError when the expected word does not fit the kind.
MatchResult match_value(const Value& actual, FieldKind kind, const Token& expected, double tolerance);

constexpr double kDefaultTolerance = 1e-4;

}  // namespace korvalin::sim
