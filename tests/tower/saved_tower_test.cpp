// Every reader of the tower the builder saved reads a damaged save alike:
// a value outside its range is used clamped to it, an absent key keeps each
// reader's own rule. One game goes through the builder, the menu and a
// level on each save; the match's readers and the balance tool read the
// same store.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "balance/strategy.h"
#include "battle/enemy_item_targets.h"
#include "battle/level_tuerme.h"
#include "battle/schiessen_gegner.h"
#include "builder/figur_hauptm.h"
#include "builder/spawn.h"
#include "builder/turme_hauptm.h"
#include "game/game.h"
#include "multiplayer/match_weapons.h"
#include "progress/keys.h"
#include "progress/saved_tower.h"
#include "quests/quest.h"
#include "support/log_errors.h"
#include "support/scratch_saves.h"

namespace korvalin::test {
namespace {

// One step of a 60 Hz clock; load() advances the game by exactly this much before the readers are
// looked at.
constexpr float kFrame = 1.0f / 60.0f;
// No case expects 3 floors, so a count left standing cannot be mistaken for one read from the
// save.
constexpr int kEarlierCount = 3;  // the enemy items' count left by an earlier level

// One save as raw stored values, next to what the readers must make of them after clamping.
struct DamagedSave {
    std::string name;
    std::map<std::string, int> stored;
    // As every reader takes them: extra floors, and material and stored
    // weapon of places 0 and 1; -1 for "absent".
    int floors, material0, weapon0, material1, weapon1;
    // Each must appear exactly once. The list need not be complete: AboveTheRange stores five
    // values out of range and names two reports.
    std::vector<std::string> reports;  // warnings the builder gives
};

// GoogleTest finds this by argument lookup and prints the case's name in failures instead of the
// raw bytes.
void PrintTo(const DamagedSave& c, std::ostream* os) { *os << c.name; }

class SavedTowerReaders : public ::testing::TestWithParam<DamagedSave> {
protected:
    // Declared before the game, which gets its path, and so destroyed after it.
    TempFolder saves{"korvalin-saved-tower"};
    Game game{KORVALIN_GAME_ASSETS, saves.path(), 5};
    LogErrorCheck log_errors;

    SavedTowerReaders() { game.engine().log().set_echo(false); }
    // Runs while the members still exist, so the log can still be read here.
    void TearDown() override { log_errors.check(game.engine().log()); }

    void load(std::string_view scene) {
        game.engine().scenes().load_now(std::string(scene));
        game.engine().frame(kFrame);
    }
    // Walks the whole world on each call. The test collects anew after every scene load instead of
    // keeping pointers from the scene before.
    template <class T>
    std::vector<T*> all() {
        std::vector<T*> out;
        game.engine().world().for_each([&out](GameObject& o) {
            if (auto* c = o.get<T>()) out.push_back(c);
        });
        return out;
    }
    // Throws when no component has the ID, so a missing place fails the test with a message
    // instead of handing back an invalid reference.
    template <class T>
    T& place(int id) {
        for (T* c : all<T>())
            if (c->ID == id) return *c;
        throw std::runtime_error("no component with that ID");
    }
};

TEST_P(SavedTowerReaders, ReadTheTowerAlike) {
    const DamagedSave& c = GetParam();
    SaveStore& store = game.store();
    for (const auto& [key, value] : c.stored) store.WriteInt(key, value);
    store.WriteInt(keys::Quest(3), 3);  // the quest line of floors, at a stage counting floors
    const bool absent = c.floors < 0;
    const int floors = absent ? 0 : c.floors;
    // Turns the -1 marker into the reader's own default: kept(-1, 0) is 0, kept(7, 0) is 7.
    // Clamped values are never negative, so -1 cannot collide with one.
    const auto kept = [](int read, int own) { return read < 0 ? own : read; };
    // Only place 0 goes through carried_kind; place 1 is expected as stored, so none stays 0
    // there.
    const int kind0 = tower::carried_kind(0, kept(c.weapon0, 0));

    // The store itself is left as it is.
    const SavedTower saved(store);
    // Absence is told apart from a stored 0: BelowTheRange and Absent both give the value 0, but
    // only the second is absent.
    EXPECT_EQ(saved.floors().absent, absent);
    EXPECT_EQ(saved.floors().value, floors);
    EXPECT_EQ(saved.material(0).value, kept(c.material0, 0));
    EXPECT_EQ(saved.weapon(1).value, kept(c.weapon1, 0));

    load("Builder");
    for (Spawn* s : all<Spawn>()) EXPECT_EQ(s->Tuerme, floors) << "builder slot " << s->ID;
    EXPECT_EQ(place<Spawn>(0).TurmUpgrade, kept(c.material0, 0));
    EXPECT_EQ(place<Spawn>(0).Waffe, kind0);
    EXPECT_EQ(place<Spawn>(1).TurmUpgrade, kept(c.material1, 0));
    EXPECT_EQ(place<Spawn>(1).Waffe, kept(c.weapon1, 0));
    // Checked before the menu and the level load, so only the builder can have written these lines
    // so far.
    for (const std::string& report : c.reports) {
        int seen = 0;
        // Adds 1 for each log line equal to the whole report. Several slots use the floor count,
        // yet one report is allowed.
        for (const std::string& line : game.engine().log().lines()) seen += line == report;
        EXPECT_EQ(seen, 1) << report;
    }

    load("Hauptmenue");
    for (TurmeHauptm* t : all<TurmeHauptm>()) EXPECT_EQ(t->Tuerme, floors) << "display floor " << t->ID;
    EXPECT_EQ(place<TurmeHauptm>(0).TurmUpgrade, kept(c.material0, 0));
    EXPECT_EQ(place<TurmeHauptm>(0).Waffe, kind0);
    EXPECT_EQ(place<TurmeHauptm>(1).Waffe, kept(c.weapon1, 0));
    // The figure stands one Hoehe higher per extra floor: with 2 floors, at Boden + 2 * Hoehe.
    for (FigurHauptm* f : all<FigurHauptm>())
        EXPECT_FLOAT_EQ(f->object().local().position.y, f->Boden + f->Hoehe * static_cast<float>(floors));
    ASSERT_FALSE(all<Quest>().empty());
    // The quest counts the ground floor too, so a stored 9 becomes 4 extra floors and a count of
    // 5.
    EXPECT_EQ(all<Quest>()[0]->Tuerme, absent ? 0 : floors + 1) << "absent, the quest keeps its count";

    // Set before the level loads, so the check below shows whether loading replaced it.
    enemy_item_targets(game.engine()).Tuerme = kEarlierCount;
    load("Level1");
    for (LevelTuerme* slot : all<LevelTuerme>()) EXPECT_EQ(slot->Tuerme, floors) << "slot " << slot->ID;
    EXPECT_EQ(place<LevelTuerme>(0).TurmUpgrade, kept(c.material0, 0));
    EXPECT_EQ(place<LevelTuerme>(0).Waffe, kind0);
    EXPECT_EQ(place<LevelTuerme>(1).Waffe, kept(c.weapon1, 0));
    const std::vector<SchießenGegner*> gunners = all<SchießenGegner>();
    ASSERT_FALSE(gunners.empty());
    // Unlike the enemy items, the gunners take 0 when the key is absent.
    for (SchießenGegner* g : gunners) EXPECT_EQ(g->Tuerme, floors);
    EXPECT_EQ(enemy_item_targets(game.engine()).Tuerme, absent ? kEarlierCount : floors)
        << "absent, the enemy items keep the earlier level's count";

    const MatchWeapons::Kinds kinds = MatchWeapons::saved_kinds(store);
    EXPECT_EQ(kinds[0], kind0);
    EXPECT_EQ(kinds[1], kept(c.weapon1, 0));

    // A wish for exactly the clamped count holds and one for a floor more does not, so a stored 9
    // counts as 4 here too. At the maximum there is no further floor to ask for.
    EXPECT_TRUE(balance::fulfilled(store, {balance::Wish::Kind::Floor, floors}));
    if (floors < tower::kMaxExtraFloors) {
        EXPECT_FALSE(balance::fulfilled(store, {balance::Wish::Kind::Floor, floors + 1}));
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(DamagedSaves, SavedTowerReaders, ::testing::Values(
    DamagedSave{"AboveTheRange",
                {{"Etagen", 9}, {"Upgrade0", 12}, {"Waffe0", 40}, {"Upgrade1", 9}, {"Waffe1", 9}},
                4, 7, 8, 7, 8,
                {"builder slot 0: stored Etagen 9 is outside 0 to 4; using 4",
                 "builder slot 0: stored Waffe0 40 is outside 0 to 8; using 8"}},
    DamagedSave{"BelowTheRange",
                {{"Etagen", -1}, {"Upgrade0", -3}, {"Waffe0", -2}, {"Upgrade1", -1}, {"Waffe1", -8}},
                0, 0, 0, 0, 0,
                {"builder slot 0: stored Etagen -1 is outside 0 to 4; using 0",
                 "builder slot 1: stored Upgrade1 -1 is outside 0 to 7; using 0"}},
    DamagedSave{"Absent", {}, -1, -1, -1, -1, -1, {}},
    DamagedSave{"InRange",
                {{"Etagen", 2}, {"Upgrade0", 3}, {"Waffe0", 5}, {"Upgrade1", 1}, {"Waffe1", 7}},
                2, 3, 5, 1, 7, {}}),
    CaseName());
// clang-format on

}  // namespace
}  // namespace korvalin::test
