// The fifty levels made from the level template and the table.
#include <algorithm>
#include <set>

#include "battle/level_win_lose.h"
#include "battle/schiessen_gegner.h"
#include "flow/flow_fixture.h"
#include "platform/core/blueprint.h"
#include "platform/media/controls.h"
#include "shell/level_scenes.h"
#include "shell/scene_names.h"

namespace korvalin::test {
namespace {

using nlohmann::json;

// Checks how a level scene is made from a template and a row of the level table, first on small
// JSON samples and then on the game's real data. The sample tests call build_level_scene directly
// and look at the JSON it returns: filled values, stacked enemy floors, and the difference between
// a missing row and a bad one. The GameLevelsTest cases load the real levels through the engine
// and compare the objects with the table they came from, then check that the table gets harder
// from row to row.
TEST(LevelNames, OnlyLevelAndAPlainPositiveNumberNameALevel) {
    struct Case {
        const char* name;
        std::optional<int> number;
    };
    const Case cases[] = {{"Level1", 1}, {"Level50", 50}, {"Level51", 51}, {"Level0", {}},     {"Level07", {}},
                          {"Level", {}}, {"Levels", {}},  {"Level-1", {}}, {"Hauptmenue", {}}, {"level1", {}}};
    for (const auto& c : cases) EXPECT_EQ(level_number(c.name), c.number) << c.name;
}

// A small table: one floor with a gunner, one without.
json small_table() {
    // Row 1 leaves out Level50, its first floor has no "Modell" and its gunner no "Laser", so the
    // tests below can see the defaults. Row 2 is the last one and sets Level50.
    return json::parse(R"({
      "enemy_tower": {"floor": "Plain", "gunner": "Gun", "floor_height": 2, "gunner_at": [-1, 0, -2],
                      "top": "Top", "top_at": [5, -0.2, -15]},
      "levels": [
        {"level": 1, "Zeit": 30, "LevelCoins": 10,
         "floors": [{"Leben": 20}, {"Leben": 25, "Modell": "Stone", "gunner": {"kind": 7, "Shoottime": 3}}]},
        {"level": 2, "Zeit": 40, "LevelCoins": 12, "Level50": true, "floors": [{"Leben": 30}]}
      ]})");
}

json small_template() {
    // A value such as "$Level" is replaced whole and takes the type of the table's value, while
    // "{level}" is filled in inside a longer text. TurmGegner has no children here; the builder
    // adds the floors.
    return json::parse(R"({"objects": [
      {"name": "Sensor", "components": [{"type": "LevelWinLose", "Level": "$Level", "Zeit": "$Zeit",
                                          "LevelCoins": "$LevelCoins", "Level50": "$Level50"}]},
      {"name": "Title", "components": [{"type": "Text", "text": "Level {level} of {level}"}]},
      {"name": "Next", "active": "$HasNext"},
      {"name": "TurmGegner", "position": [5, 0, 0]}]})");
}

TEST(LevelScenes, ARowFillsTheTemplatesValuesAndStacksTheEnemyTower) {
    const auto scene = build_level_scene(small_template(), small_table(), 1);
    ASSERT_TRUE(scene);
    // The tests address objects by position, so the order in small_template matters: sensor,
    // title, next button, enemy tower.
    const json& objects = (*scene)["objects"];
    const json& sensor = objects[0]["components"][0];
    EXPECT_EQ(sensor["Level"], 1);
    EXPECT_EQ(sensor["Zeit"], 30.0);
    EXPECT_EQ(sensor["LevelCoins"], 10);
    // Row 1 does not name Level50, so it falls back to false.
    EXPECT_EQ(sensor["Level50"], false);
    EXPECT_EQ(objects[1]["components"][0]["text"], "Level 1 of 1");
    // True because the table has a row for level 2.
    EXPECT_EQ(objects[2]["active"], true);

    const json& floors = objects[3]["children"];
    ASSERT_EQ(floors.size(), 2u);
    EXPECT_EQ(floors[0]["name"], "GegnerTurm1");
    // A floor without "Modell" takes the tower's common "floor" template; the second floor names
    // its own, Stone.
    EXPECT_EQ(floors[0]["template"], "Plain");
    EXPECT_EQ(floors[0]["tag"], "Gegner");
    EXPECT_EQ(floors[0]["position"][1], 0.0);
    EXPECT_EQ(floors[0]["components"][0]["Leben"], 20.0);
    EXPECT_EQ(floors[0]["components"][0]["Gegner"], true);
    EXPECT_EQ(floors[1]["name"], "GegnerTurm2");
    EXPECT_EQ(floors[1]["template"], "Stone");
    // Height is the floor's index times floor_height: 0 * 2 = 0 for the first, 1 * 2 = 2 for the
    // second.
    EXPECT_EQ(floors[1]["position"][1], 2.0);
    const json& gunner = floors[1]["children"][0];
    EXPECT_EQ(gunner["name"], "Waffe");
    // The template's name is the "gunner" prefix followed by the kind: "Gun" and 7.
    EXPECT_EQ(gunner["template"], "Gun7");
    EXPECT_EQ(gunner["components"][0]["Shoottime"], 3.0);
    EXPECT_EQ(gunner["components"][0]["Laser"], true);  // kinds 7 and 8 are lasers unless the row says
    // The top piece sits above the highest floor.
    const json& top = objects.back();
    EXPECT_EQ(top["template"], "Top");
    // top_at gives the offset from the top of the stack: -0.2 plus two floors of height 2 is 3.8.
    EXPECT_FLOAT_EQ(top["position"][1].get<float>(), -0.2f + 2 * 2);
}

TEST(LevelScenes, TheLastRowSetsLevel50AndHasNoNextLevel) {
    const auto scene = build_level_scene(small_template(), small_table(), 2);
    ASSERT_TRUE(scene);
    EXPECT_EQ((*scene)["objects"][0]["components"][0]["Level50"], true);
    EXPECT_EQ((*scene)["objects"][2]["active"], false);
}

TEST(LevelScenes, ANumberWithoutARowIsNoLevelAndABadRowIsRefused) {
    // A missing row gives an empty result, while a row that exists but holds a bad value throws
    // LoadError. Callers can tell "no such level" from "broken data".
    EXPECT_FALSE(build_level_scene(small_template(), small_table(), 3));
    struct Case {
        const char* what;
        const char* path;
        json value;
    };
    const Case cases[] = {
        {"no floors", "/levels/0/floors", json::array()},
        {"six floors", "/levels/0/floors",
         json::parse(R"([{"Leben":1},{"Leben":1},{"Leben":1},{"Leben":1},{"Leben":1},{"Leben":1}])")},
        {"a text for hit points", "/levels/0/floors/0/Leben", "many"},
        {"gunner kind 9", "/levels/0/floors/1/gunner/kind", 9},
        {"no star time", "/levels/0/Zeit", nullptr},
        // Numbers beyond what the fields hold (converting them was undefined).
        {"coins beyond an int", "/levels/0/LevelCoins", 1e110},
        {"hit points beyond a float", "/levels/0/floors/0/Leben", 1e300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh table, so only the one changed value can cause the error.
        json table = small_table();
        // A null value means that the key is removed: the parent of /levels/0/Zeit is the row
        // itself, and "Zeit" is erased from it.
        if (c.value.is_null()) table.at(json::json_pointer(c.path).parent_pointer()).erase("Zeit");
        else table[json::json_pointer(c.path)] = c.value;
        EXPECT_THROW(build_level_scene(small_template(), table, 1), LoadError);
    }
    // A row whose number is no int is no level's row.
    json table = small_table();
    table["/levels/0/level"_json_pointer] = 1.11111e110;
    // Neither row is level 1 now, so the answer is empty and not an error.
    EXPECT_FALSE(build_level_scene(small_template(), table, 1));
}

class GameLevelsTest : public FlowTest {
protected:
    GameLevelsTest() : FlowTest(KORVALIN_GAME_ASSETS) {}
};

// Asked before a start loads it: a level is there when the table has its row.
TEST_F(GameLevelsTest, TheDataHasALevelSceneForEachRowAndNoOther) {
    for (int n = 1; n <= scenes::LevelCount; ++n) EXPECT_TRUE(engine().assets().has_scene(scenes::Level(n))) << n;
    // The name after the last level is well formed, as Level51 is above, and fails only because it
    // has no row.
    EXPECT_FALSE(engine().assets().has_scene(scenes::Level(scenes::LevelCount + 1)));
    EXPECT_FALSE(engine().assets().has_scene("Level0"));
    // Refused for its leading zero, although level 7 itself exists.
    EXPECT_FALSE(engine().assets().has_scene("Level07"));
}

TEST_F(GameLevelsTest, EveryLevelLoadsWithItsRowsEnemyTowerAndEnd) {
    // The expected values come from the same table the scenes are built from, so new balance
    // numbers need no change here.
    const json table = engine().assets().data(kLevelTableFile);
    ASSERT_EQ(table["levels"].size(), static_cast<std::size_t>(scenes::LevelCount));
    for (const json& row : table["levels"]) {
        const int n = row["level"];
        SCOPED_TRACE(n);
        load(scenes::Level(n));
        const auto& win = component<LevelWinLose>("Sieg");
        EXPECT_TRUE(win.Gegner);
        EXPECT_EQ(win.Level, n);
        EXPECT_FLOAT_EQ(win.Zeit, row["Zeit"].get<float>());
        EXPECT_EQ(win.LevelCoins, row["LevelCoins"].get<int>());
        EXPECT_EQ(win.Level50, n == scenes::LevelCount);
        // Gegner separates the two sensors: true on Sieg, which wins the level, and false on
        // Niederlage, which loses it.
        EXPECT_FALSE(component<LevelWinLose>("Niederlage").Gegner);
        EXPECT_EQ(find("Canvas/WinPanel/Next").active_self(), n < scenes::LevelCount);
        EXPECT_EQ(component<Text>("Canvas/TopBar/Title").text, "Level " + std::to_string(n));

        // The enemy floors are named gapless from the bottom, and stand on each other.
        const json& floors = row["floors"];
        GameObject& tower = find("TurmGegner");
        // Only floors are children of the tower. The top piece is an object of its own and is not
        // counted.
        ASSERT_EQ(tower.children().size(), floors.size());
        for (std::size_t i = 0; i < floors.size(); ++i) {
            GameObject* floor = tower.find_child("GegnerTurm" + std::to_string(i + 1));
            ASSERT_NE(floor, nullptr);
            EXPECT_EQ(floor->tag(), "Gegner");
            const bool armed = floors[i].contains("gunner");
            GameObject* weapon = floor->find_child("Waffe");
            EXPECT_EQ(weapon != nullptr, armed);
            if (armed) {
                const auto* gunner = weapon->get<SchießenGegner>();
                ASSERT_NE(gunner, nullptr);
                // Read from a const row without a default, so each gunner in the game's table has
                // to state Laser, unlike the one in small_table.
                EXPECT_EQ(gunner->Laser, floors[i]["gunner"]["Laser"].get<bool>());
                // The shot's name follows the gunner's kind: kind 3 fires GBullet3.
                EXPECT_EQ(gunner->Muni.name, "GBullet" + std::to_string(floors[i]["gunner"]["kind"].get<int>()));
            }
        }
        // A top piece left over from the level loaded before would make it two.
        EXPECT_EQ(engine().world().find_all_with_tag("BossTower").size(), 1u);
    }
}

// Each level asks a little more of the tower than the one before: more hit
// points to bring down and more coins per star to pay for the next upgrade.
TEST_F(GameLevelsTest, TheCurveRisesFromLevelToLevel) {
    const json table = engine().assets().data(kLevelTableFile);
    // Starting at 0 means that level 1 too must have some hit points.
    double hit_points_before = 0;
    int coins_before = 0;
    std::set<std::size_t> floor_counts;
    for (const json& row : table["levels"]) {
        double hit_points = 0;
        for (const json& f : row["floors"]) hit_points += f["Leben"].get<double>();
        EXPECT_GT(hit_points, hit_points_before) << "level " << row["level"];
        // Coins may stay the same from one level to the next but never drop, while the hit points
        // must strictly rise.
        EXPECT_GE(row["LevelCoins"].get<int>(), coins_before) << "level " << row["level"];
        hit_points_before = hit_points;
        coins_before = row["LevelCoins"];
        floor_counts.insert(row["floors"].size());
    }
    // Each tower height from one to five floors must occur somewhere, and no other.
    EXPECT_EQ(floor_counts, (std::set<std::size_t>{1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace korvalin::test
