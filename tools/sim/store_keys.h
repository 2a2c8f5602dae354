#pragma once
// Typed save keys as scripts write them: `int 5`, `float 0.5`, `bool true`,
// `text "Anna"`. A check reads a key the way the game does (Exists, then the
// typed read), so it sees exactly what the game would see.
#include <string>
#include <string_view>
#include <vector>

#include "sim/field_values.h"
#include "sim/tokenizer.h"

namespace korvalin {
class Log;
class SaveStore;
}  // namespace korvalin

namespace korvalin::sim {

const std::vector<std::string_view>& key_types();  // int, float, bool, text

// Throws ScriptError when the value does not fit the type.
void write_key(SaveStore& store, const std::string& key, std::string_view type, const Token& value);

// `found` is the typed read, or "absent". A read that made the store warn
// (the key holds another type) fails and quotes the warning.
MatchResult match_key(SaveStore& store, const Log& log, const std::string& key, std::string_view type,
                      const Token& expected);

// The key read as `type`: `int 5`, or "absent".
std::string read_key(SaveStore& store, const std::string& key, std::string_view type);

}  // namespace korvalin::sim
