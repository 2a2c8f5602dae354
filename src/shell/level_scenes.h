#pragma once
// The fifty levels are made from one level template and a table of level
// data, not stored as fifty scene files:
//   levels/level_template.json  a scene with every part a level shares. The
//       texts "$Level", "$Zeit", "$LevelCoins", "$Level50", "$HasNext" (a
//       level follows), "$Items" and "$ItemsTime" (the enemy's repertoire
//       and base item delay) and "$Towers" (its floor count) stand for the
//       row's values, and "{level}" inside a text for the level's number.
//   levels/levels.json
//       "enemy_tower": the building blocks of the enemy tower: its object in
//           the template ("tower"), the floor model ("floor") and the gunner
//           templates ("gunner" + kind), the floor height, where a gunner sits
//           on its floor ("gunner_at"), children every enemy floor gets
//           ("floor_children"), and the top piece ("top", "top_at": its place
//           on a tower without floors).
//       "levels": one row per level: "level", "Zeit" (seconds for three
//           stars), "LevelCoins" (coins per star), "Level50", "floors" (1 to
//           5, bottom first: "Leben", "Modell", and "gunner": "kind",
//           "Shoottime", "Laser"), "items", the enemy's item settings, and
//           optionally "objects", root objects only this level has.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace korvalin {

class AssetLibrary;

inline constexpr const char* kLevelTemplateFile = "levels/level_template.json";
inline constexpr const char* kLevelTableFile = "levels/levels.json";

// The level number of a scene name "Level" + digits, if it is one.
std::optional<int> level_number(const std::string& scene_name);

// The scene of level `number` from the template and the table, or nothing
// when the table has no such row. Throws LoadError on a malformed table.
std::optional<nlohmann::json> build_level_scene(const nlohmann::json& level_template, const nlohmann::json& table,
                                                int number);

// Lets `assets` make "Level1".."LevelN" on demand. The two files are read on
// the first request; data folders without them (test fixtures) get no levels.
void install_level_scenes(AssetLibrary& assets);

}  // namespace korvalin
