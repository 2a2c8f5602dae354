/*
 * Builds level scenes on request from one shared template and a table with a row per level.
 * install_level_scenes registers a generator whose two callbacks share the lazily read files; a
 * scene name becomes a number through level_number, and the number picks the row.
 * build_level_scene then copies the template, fills in the row's values, stacks the enemy tower
 * and appends the row's own objects. Bad table data ends in a LoadError that says where it was
 * found, while an unknown level gives an empty result.
 */
#include "shell/level_scenes.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <type_traits>

#include "battle/object_names.h"
#include "battle/tags.h"
#include "platform/core/assets.h"
#include "platform/core/blueprint.h"
#include "platform/core/json_limits.h"
#include "shell/scene_names.h"

namespace korvalin {

using nlohmann::json;

namespace {

constexpr float kNoItemDelay = 10;  // an enemy without items still waits between its (empty) draws

[[noreturn]] void bad_table(const std::string& why) { throw LoadError(fmt::format("{}: {}", kLevelTableFile, why)); }

// The reference returned points into j, so it is good only while j lives and stays unchanged.
const json& member(const json& j, const char* key, const std::string& where) {
    if (!j.is_object() || !j.contains(key)) bad_table(fmt::format("{} needs \"{}\"", where, key));
    return j.at(key);
}

// A number the type can hold: converting one that does not is undefined.
template <class T>
bool fits(const json& v) {
    if constexpr (std::is_same_v<T, int>) {
        // Unsigned values are compared as such, because a huge one would wrap in a signed read.
        // 3000000000 is refused here, being above 2147483647; 7.5 is refused below as no integer.
        if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX);
        return v.is_number_integer() && v.get<std::int64_t>() >= INT_MIN && v.get<std::int64_t>() <= INT_MAX;
    } else if constexpr (std::is_floating_point_v<T>) {
        // 1e39 is finite as a double but beyond the largest float, about 3.4e38, so it fails the
        // second test.
        return v.is_number() && std::isfinite(v.get<double>()) &&
               std::abs(v.get<double>()) <= static_cast<double>(std::numeric_limits<T>::max());
    } else {
        return true;
    }
}

template <class T>
T get(const json& j, const char* key, const std::string& where) {
    const json& v = member(j, key, where);
    try {
        // Only numbers get the range test. A text where a number belongs goes on to v.get, which
        // throws, and is reported as a wrong type instead.
        if (v.is_number() && !fits<T>(v))
            bad_table(fmt::format("{}: \"{}\" is out of range ({})", where, key, json_excerpt(v)));
        return v.get<T>();
    } catch (const json::exception&) {
        bad_table(fmt::format("{}: \"{}\" has the wrong type ({})", where, key, json_excerpt(v)));
    }
}

// A row's "level" when it is a whole number an int holds, else 0 (no level).
int row_number(const json& row) {
    if (!row.is_object() || !row.contains("level")) return 0;
    const json& level = row["level"];
    // A text "7" or a 7.5 also gives 0, which matches no scene name since level_number starts at
    // 1.
    return fits<int>(level) ? level.get<int>() : 0;
}

// The fallback stands in only for an absent key; one that is present with a bad value is still an
// error.
template <class T>
T get_or(const json& j, const char* key, T fallback, const std::string& where) {
    return j.contains(key) ? get<T>(j, key, where) : fallback;
}

// Replaces the template's "$Name" values and "{level}" inside texts.
void fill(json& node, const json& values, int number) {
    if (node.is_string()) {
        // Most texts have nothing to fill: they are left as they are, not copied.
        const std::string& s = node.get_ref<const std::string&>();
        // The whole text has to be the name. "$Zeit" becomes a number node, not a text of digits;
        // an unknown name stays as text and is still searched for "{level}".
        if (s.size() > 1 && s[0] == '$') {
            if (const auto value = values.find(s.substr(1)); value != values.end()) {
                node = *value;
                // The assignment above has replaced the string that s refers to, so s must not be
                // used any more.
                return;
            }
        }
        if (s.find("{level}") == std::string::npos) return;
        std::string out = s;
        // 7 is the length of "{level}". The search resumes at the replaced spot and digits cannot
        // form the mark again, so the loop ends: "{level}/{level}" for level 12 becomes "12/12".
        for (std::size_t at = out.find("{level}"); at != std::string::npos; at = out.find("{level}", at))
            out.replace(at, 7, std::to_string(number));
        node = out;
    } else if (node.is_array() || node.is_object()) {
        // For an object this visits the values; its keys are never filled.
        for (auto& child : node) fill(child, values, number);
    }
}

// Looks at the top level of the list only, not at children. The pointer is lost once the list
// grows.
json* find_object(json& objects, const std::string& name) {
    for (auto& o : objects)
        if (o.is_object() && o.value("name", "") == name) return &o;
    return nullptr;
}

// The enemy tower of one row: floors stacked from the ground up, each with
// its hit points and its gunner, and the top piece above the highest floor.
void build_enemy_tower(json& scene_objects, const json& blocks, const json& row, const std::string& where) {
    const std::string tower_name = get_or<std::string>(blocks, "tower", std::string(names::EnemyTower), "enemy_tower");
    json* tower = find_object(scene_objects, tower_name);
    if (!tower)
        throw LoadError(fmt::format("{}: the level template has no object \"{}\"", kLevelTemplateFile, tower_name));
    const std::string default_model = get<std::string>(blocks, "floor", "enemy_tower");
    const std::string gunner_prefix = get<std::string>(blocks, "gunner", "enemy_tower");
    const float height = get<float>(blocks, "floor_height", "enemy_tower");
    const float first = get_or<float>(blocks, "floor_y0", 0, "enemy_tower");
    const auto gunner_at = get<std::vector<float>>(blocks, "gunner_at", "enemy_tower");
    if (gunner_at.size() != 3) bad_table("enemy_tower.gunner_at needs [x, y, z]");
    const json extra_children = blocks.contains("floor_children") ? blocks["floor_children"] : json::array();

    const json& floors = member(row, "floors", where);
    if (!floors.is_array() || floors.empty() || floors.size() > 5)
        bad_table(where + ": \"floors\" needs 1 to 5 floors");
    // Indexing adds an empty "children" when the tower has none, and the next line makes it a
    // list. Children the template already gave the tower stay in front of the floors.
    json& children = (*tower)["children"];
    if (!children.is_array()) children = json::array();
    // Floor i stands at floor_y0 + floor_height * i within the tower: with 1 and 2, three floors
    // stand at 1, 3 and 5.
    for (std::size_t i = 0; i < floors.size(); ++i) {
        const json& f = floors[i];
        const std::string fwhere = fmt::format("{} floor {}", where, i + 1);
        // A floor model of the player's builder, turned into an enemy floor:
        // its tag and side change, its hit points are the row's.
        json floor = {{"name", names::EnemyFloor(static_cast<int>(i) + 1)},
                      {"template", get_or<std::string>(f, "Modell", default_model, fwhere)},
                      {"tag", tags::Gegner},
                      {"position", {0, first + height * static_cast<float>(i), 0}},
                      {"components",
                       json::array(
                           {{{"type", "Health"}, {"Gegner", true}, {"Leben", get<float>(f, "Leben", fwhere)}}})},
                      {"children", extra_children}};
        // A missing or null gunner leaves the floor unarmed.
        if (f.contains("gunner") && !f["gunner"].is_null()) {
            const json& g = f["gunner"];
            const int kind = get<int>(g, "kind", fwhere);
            // The kind is appended to the prefix to name the gunner's template, so it must stay in
            // the range of those names. Kinds 7 and 8 have Laser on unless the row says otherwise.
            if (kind < 1 || kind > 8) bad_table(fwhere + ": a gunner's kind is 1 to 8");
            json gunner = {{"name", names::Weapon},
                           {"template", gunner_prefix + std::to_string(kind)},
                           {"position", {gunner_at[0], gunner_at[1], gunner_at[2]}},
                           {"components", json::array({{{"type", "SchießenGegner"},
                                                        {"Shoottime", get<float>(g, "Shoottime", fwhere)},
                                                        {"Laser", get_or<bool>(g, "Laser", kind >= 7, fwhere)}}})}};
            floor["children"].push_back(std::move(gunner));
        }
        children.push_back(std::move(floor));
    }
    if (blocks.contains("top")) {
        json top = {{"name", get_or<std::string>(blocks, "top_name", std::string(names::EnemyTop), "enemy_tower")},
                    {"template", get<std::string>(blocks, "top", "enemy_tower")}};
        const auto base = get<std::vector<float>>(blocks, "top_at", "enemy_tower");
        if (base.size() != 3) bad_table("enemy_tower.top_at needs [x, y, z]");
        // The top is an object of the scene, not a child of the tower, so top_at is a scene
        // position for a tower without floors. With y 1, floor_height 2 and three floors, the top
        // sits at 7.
        top["position"] = {base[0], base[1] + height * static_cast<float>(floors.size()), base[2]};
        // This may move the list's elements and leave tower and children dangling, so it has to
        // come after their last use.
        scene_objects.push_back(std::move(top));
    }
}

}  // namespace

std::optional<int> level_number(const std::string& scene_name) {
    const std::string_view prefix = scenes::LevelPrefix;
    if (scene_name.size() <= prefix.size() || scene_name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    int n = 0;
    for (std::size_t i = prefix.size(); i < scene_name.size(); ++i) {
        const char c = scene_name[i];
        // The limit is tested before the multiplication: n is at most 100000 there, so the result
        // is at most 1000009 and cannot overflow an int.
        if (c < '0' || c > '9' || n > 100000) return std::nullopt;
        n = n * 10 + (c - '0');
    }
    // Refusing a leading zero leaves each level a single scene name: a 7 after the prefix is
    // accepted, 07 is not.
    if (n < 1 || scene_name[prefix.size()] == '0') return std::nullopt;
    return n;
}

namespace {
const json& level_rows(const json& table) {
    const json& rows = member(table, "levels", "the table");
    if (!rows.is_array()) bad_table("\"levels\" must be a list");
    return rows;
}

// The last row of the level's number, or nullptr.
const json* level_row(const json& rows, int number) {
    // The result points into rows, so the table must outlive it.
    const json* row = nullptr;
    for (const auto& r : rows)
        if (row_number(r) == number) row = &r;
    return row;
}
}  // namespace

std::optional<json> build_level_scene(const json& level_template, const json& table, int number) {
    const json& rows = level_rows(table);
    const json* row = level_row(rows, number);
    if (!row) return std::nullopt;
    const std::string where = fmt::format("level {}", number);

    // The enemy's items: its repertoire (none when the row names none), base
    // delay and floor count.
    const json items = row->contains("items") ? (*row)["items"] : json::object();
    const json& floors = member(*row, "floors", where);
    // These are the names a "$Name" in the template can use. Floors that are no list count as 0
    // Towers here and are refused later by build_enemy_tower.
    const json values = {{"Level", number},
                         {"Items", get_or<int>(items, "Items", 0, where + " items")},
                         {"ItemsTime", get_or<float>(items, "time", kNoItemDelay, where + " items")},
                         {"Towers", floors.is_array() ? static_cast<int>(floors.size()) : 0},
                         {"Zeit", get<float>(*row, "Zeit", where)},
                         {"LevelCoins", get<int>(*row, "LevelCoins", where)},
                         {"Level50", get_or<bool>(*row, "Level50", false, where)},
                         {"HasNext", std::any_of(rows.begin(), rows.end(), [number](const json& r) {
                              // The sum is made in 64 bits so that the largest int does not
                              // overflow. Only the very next number counts: level 4 has no next
                              // when row 5 is missing, even if there is a row 6.
                              return row_number(r) == std::int64_t{number} + 1;
                          })}};
    // Working on a copy keeps the shared template's "$Name" marks for the next level built from
    // it.
    json scene = level_template;
    // Filling comes before the tower and the row's own objects are added, so marks in those are
    // left as written.
    fill(scene, values, number);
    if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array())
        throw LoadError(fmt::format("{}: a scene needs an \"objects\" list", kLevelTemplateFile));
    build_enemy_tower(scene["objects"], member(table, "enemy_tower", "the table"), *row, where);
    // A level of its own kind (the first level's tutorial) adds objects to the shared ones.
    if (const auto extra = row->find("objects"); extra != row->end()) {
        if (!extra->is_array()) bad_table(where + ": \"objects\" must be a list");
        for (const json& o : *extra) scene["objects"].push_back(o);
    }
    return scene;
}

// The callbacks outlive this call, hence the shared Sources. They also hold a plain pointer to
// assets, which must stay at its address while they are in use.
void install_level_scenes(AssetLibrary& assets) {
    struct Sources {
        bool read = false;
        std::optional<json> level_template, table;
    };
    auto sources = std::make_shared<Sources>();
    AssetLibrary* library = &assets;
    // The two files, read on the first request; false when the data folder has none.
    auto read = [sources, library] {
        if (!sources->read) {
            // Set before the loading, so the files are looked for only once. After a missing table
            // or a failed load, later requests find no scenes instead of trying again.
            sources->read = true;
            std::error_code ec;
            if (!std::filesystem::exists(library->root() / kLevelTableFile, ec)) return false;
            sources->level_template = library->data(kLevelTemplateFile);
            sources->table = library->data(kLevelTableFile);
        }
        return sources->table && sources->level_template;
    };
    AssetLibrary::Generator levels;
    levels.has = [sources, read](const std::string& name) {
        const auto number = level_number(name);
        // The name is tested first, so asking for a scene that is no level reads no files. Only
        // the row's presence is checked: make can still throw for a row with bad values.
        return number && read() && level_row(level_rows(*sources->table), *number) != nullptr;
    };
    levels.make = [sources, read](const std::string& name) -> std::optional<json> {
        const auto number = level_number(name);
        // make reads the files itself if needed, so it does not depend on has being called before
        // it.
        if (!number || !read()) return std::nullopt;
        return build_level_scene(*sources->level_template, *sources->table, *number);
    };
    assets.add_scene_generator(std::move(levels));
}

}  // namespace korvalin
