#pragma once
// The JSON of scene and template files, read into RapidJSON's tree by the
// bounded reader (bounded_json_reader.h, json_limits.h).
//
// Scenes and templates are most of what a start reads: about 330 KB for a
// level. nlohmann_json, the game's JSON for the tables and lines it reads and
// edits, spent about a hundred instructions a byte reading them into a tree
// of maps and as much again freeing it; this tree takes a third of that and
// lives in one memory pool, freed at once. The checked form of the data
// (blueprint.h) is made from it and it is dropped.
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>

#include <string>
#include <string_view>

namespace korvalin {

using DataJson = rapidjson::Value;

// Parses `text` as one JSON value: lists and objects nested deeper than
// kMaxJsonDepth are refused while it is read, numbers must fit a double,
// texts must be UTF-8 and nothing may follow the value. Throws JsonError with
// a bounded message (the reason, with the line and column).
rapidjson::Document parse_data_json(std::string_view text);

// The same value as nlohmann_json holds it (a scene the game generated or a
// test built).
rapidjson::Document data_json_of(const nlohmann::json& value);

// A value as JSON for a message: its compact text, cut like quote_excerpt.
std::string json_excerpt(const DataJson& value);

// The value of `key` in the object `object`, or nullptr.
const DataJson* member(const DataJson& object, std::string_view key);

inline std::string_view text_of(const DataJson& value) { return {value.GetString(), value.GetStringLength()}; }

}  // namespace korvalin
