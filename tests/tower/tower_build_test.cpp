// The tower as the level starts: what each slot builds from the builder's
// keys, the intervals, the scratch keys, and stored values that do not fit.
#include <cmath>

#include "battle/items_gegner.h"
#include "progress/tower.h"
#include "tower/tower_fixture.h"

namespace korvalin::test {
namespace {

using TowerBuild = TowerFixture;

// Nothing is written before load(), so every value seen here is a default. Floors are counted from
// 1 and slots from 0: floor(1) stands in slot 0.
TEST_F(TowerBuild, AnEmptyStoreBuildsTheGroundFloorWithKindOneAndTheTopPieceInSlotOne) {
    load();
    ASSERT_NE(floor(1), nullptr);
    EXPECT_EQ(floor(2), nullptr);
    EXPECT_EQ(world().find("Tower 0"), nullptr);

    LevelTuerme& ground = slot(0);
    EXPECT_EQ(ground.Tower.get(), floor(1));
    // With no stored weapon the ground floor still gets kind 1, whose divisor turns the default
    // interval of 1 second into 1 / 0.95, about 1.05 seconds.
    EXPECT_EQ(ground.Waffe, 1);
    EXPECT_FLOAT_EQ(ground.Shoottime, 1.0f / 0.95f);
    EXPECT_EQ(ground.TurmUpgrade, 0);
    // Counts only the floors above the ground floor, so a tower of one floor has 0.
    EXPECT_EQ(ground.Tuerme, 0);
    ASSERT_NE(floor(1)->find_child("Tag"), nullptr);
    EXPECT_EQ(floor(1)->find_child("Tag")->tag(), "1");  // the starting material
    EXPECT_TRUE(floor(1)->compare_tag("Tower"));

    GameObject* weapon = floor(1)->find_child("Waffe");
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(ground.Weapon.get(), weapon);
    EXPECT_NE(weapon->find_child("Drehteil/FirePoint"), nullptr);
    // The slot holding a floor shows its UI; slot 1, which holds only the top piece, does not.
    EXPECT_TRUE(slot(0).UI->active_self());
    EXPECT_FALSE(slot(1).UI->active_self());

    // The top piece sits 0.2 below slot 1 at depth -15 (physics may have let it settle a little).
    GameObject* top = top_piece();
    ASSERT_NE(top, nullptr);
    EXPECT_NEAR(top->position().x, slot_position(1).x, 1e-4);
    EXPECT_NEAR(top->position().y, slot_position(1).y - 0.2f, 0.02);
    EXPECT_FLOAT_EQ(top->position().z, -15);
    EXPECT_EQ(world().find_all_with_tag("BossTower2").size(), 1u);

    // The kind saved for the level is the stored one, before the ground floor's default.
    for (int id = 0; id < tower::kPlaces; ++id) {
        // Existence is asserted first, so that a 0 read below is known to be a stored one. Places
        // without a floor must have the key as well.
        ASSERT_TRUE(store().Exists(keys::WaffeS(id))) << id;
        EXPECT_EQ(store().ReadInt(keys::WaffeS(id)), 0) << id;
    }
    // Absent keys are ordinary defaults and must not be reported like values out of range.
    EXPECT_EQ(warnings_about("slot"), 0);
}

TEST_F(TowerBuild, BuilderKeysGiveEachFloorItsMaterialWeaponPlaceAndDepth) {
    store().WriteInt(keys::Etagen, 2);
    store().WriteInt(keys::Upgrade(0), 3);
    store().WriteInt(keys::Waffe(0), 4);
    store().WriteInt(keys::Upgrade(1), 7);
    store().WriteInt(keys::Waffe(1), 8);
    store().WriteFloat(keys::Shoottime(1), 1.2f);
    store().WriteInt(keys::Upgrade(2), 5);  // no weapon on the third floor
    load();

    // What one floor should end up with, indexed by slot ID.
    struct Expect {
        int material;
        int kind;
        float interval;
    };
    // The interval is the saved one, or 1 second without a key, over the kind's divisor: 1 / 1.1
    // is about 0.91 for kind 4, and 1.2 / 1.55 about 0.77 for kind 8. The third floor has no
    // weapon, so its 1 second stays undivided.
    const Expect expected[] = {{3, 4, 1.0f / 1.1f}, {7, 8, 1.2f / 1.55f}, {5, 0, 1.0f}};
    for (int id = 0; id < 3; ++id) {
        SCOPED_TRACE(id);
        GameObject* f = floor(id + 1);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(slot(id).Tower.get(), f);
        EXPECT_EQ(slot(id).TurmUpgrade, expected[id].material);
        // Tags count materials from 1 while the store counts from 0: material 7 has the tag "8".
        EXPECT_EQ(f->find_child("Tag")->tag(), std::to_string(expected[id].material + 1));
        EXPECT_EQ(slot(id).Waffe, expected[id].kind);
        EXPECT_FLOAT_EQ(slot(id).Shoottime, expected[id].interval);
        EXPECT_NEAR(f->position().x, slot_position(id).x, 1e-3);
        EXPECT_EQ(store().ReadInt(keys::WaffeS(id)), expected[id].kind);
        GameObject* weapon = f->find_child("Waffe");
        // Kind 0 on an upper floor means no weapon object at all, so the placement checks below do
        // not apply.
        if (expected[id].kind == 0) {
            EXPECT_EQ(weapon, nullptr);
            continue;
        }
        ASSERT_NE(weapon, nullptr);
        // At the slot's weapon place, one depth step nearer per floor.
        const Vec3 place = world().find_any("SpielerTurm/WaffeTrans/" + std::to_string(id))->position();
        const Vec3 floor_at = f->position();
        // Compares offsets, weapon to floor against weapon place to slot, so a floor that has
        // settled a little does not upset the check.
        EXPECT_NEAR(weapon->position().x - floor_at.x, place.x - slot_position(id).x, 1e-3);
        EXPECT_NEAR(weapon->position().y - floor_at.y, place.y - slot_position(id).y, 1e-3);
        EXPECT_FLOAT_EQ(weapon->position().z, -static_cast<float>(id + 1));
        // Only kinds 7 and 8 carry a beam: here the second floor has one and the ground floor,
        // with kind 4, has none.
        EXPECT_EQ(weapon->find_child("Drehteil/Laser") != nullptr, expected[id].kind >= 7);
    }
    EXPECT_EQ(floor(4), nullptr);
    // Every slot knows the count of extra floors, including those that hold no floor.
    for (int id = 0; id < tower::kPlaces; ++id) EXPECT_EQ(slot(id).Tuerme, 2) << id;
    ASSERT_NE(top_piece(), nullptr);
    // The top piece takes the first slot above the floors: three floors fill slots 0 to 2, so it
    // sits in slot 3.
    EXPECT_NEAR(top_piece()->position().x, slot_position(3).x, 1e-4);
    EXPECT_NEAR(top_piece()->position().y, slot_position(3).y - 0.2f, 0.02);
}

struct IntervalCase {
    std::string name;
    // Below 0 no weapon key is written, which keeps an absent key apart from a stored 0.
    int kind;
    float saved;  // 0: no "Shoottime" key
    float expected;
};

// The shared fixture is not parameterised itself; the second base supplies GetParam() for TEST_P.
class TowerInterval : public TowerFixture, public ::testing::WithParamInterface<IntervalCase> {};

// Uses slot 1 because the ground floor would turn a missing weapon into kind 1 and hide the
// undivided interval.
TEST_P(TowerInterval, TheSavedIntervalIsDividedByTheKindsDivisor) {
    const IntervalCase& c = GetParam();
    store().WriteInt(keys::Etagen, 1);
    if (c.kind >= 0) store().WriteInt(keys::Waffe(1), c.kind);
    if (c.saved > 0) store().WriteFloat(keys::Shoottime(1), c.saved);
    load();
    EXPECT_FLOAT_EQ(slot(1).Shoottime, c.expected);
}

// The divisors grow with the kind, from 0.95 to 1.55. Only kind 1 lies below 1, so it alone fires
// more slowly than its saved interval. Kind 1 also covers the absent interval key, read as 1
// second.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TowerInterval,
    ::testing::Values(IntervalCase{"Kind1", 1, 0, 1 / 0.95f}, IntervalCase{"Kind2", 2, 0.9f, 0.9f / 1.025f},
                      IntervalCase{"Kind3", 3, 0.8f, 0.8f / 1.05f}, IntervalCase{"Kind4", 4, 0.7f, 0.7f / 1.1f},
                      IntervalCase{"Kind5", 5, 0.6f, 0.6f / 1.2f}, IntervalCase{"Kind6", 6, 0.5f, 0.5f / 1.25f},
                      IntervalCase{"Kind7", 7, 1, 1 / 1.45f}, IntervalCase{"Kind8", 8, 1.2f, 1.2f / 1.55f},
                      // Only the ground floor gets kind 1 by default; an upper floor without a weapon keeps its
                      // interval.
                      IntervalCase{"NoWeaponAbove", 0, 0.9f, 0.9f}, IntervalCase{"NoKeyAbove", -1, 0, 1}),
    CaseName{});

// Leftovers are put on places with and without a floor, since the clearing must reach all of them
// and not just the floors that get built.
TEST_F(TowerBuild, ScratchKeysOfAnEarlierLevelAreDeletedAtTheStart) {
    store().WriteBool(keys::Schiessen(0), true);
    store().WriteText(keys::Name(0), "GegnerTurm1");
    store().WriteBool(keys::Schiessen(3), true);
    store().WriteText(keys::Name(5), "GegnerTurm2");
    store().WriteInt(keys::WaffeS(2), 7);
    load();
    for (int id = 0; id < tower::kPlaces; ++id) {
        EXPECT_FALSE(store().Exists(keys::Schiessen(id))) << id;
        EXPECT_FALSE(store().Exists(keys::Name(id))) << id;
    }
    EXPECT_EQ(store().ReadInt(keys::WaffeS(2)), 0);  // written anew from the builder's (missing) key
    // The leftover firing flag of place 0 must not start the slot firing.
    EXPECT_FALSE(slot(0).Ja);
}

// Four extra floors are the most a tower can have. They fill slots 0 to 4 and leave slot 5 to the
// top piece.
TEST_F(TowerBuild, FiveFloorsPutTheTopPieceIntoTheTopSlot) {
    store().WriteInt(keys::Etagen, 4);
    load();
    for (int n = 1; n <= 5; ++n) EXPECT_NE(floor(n), nullptr) << n;
    EXPECT_EQ(floor(6), nullptr);  // slot 5 never holds a floor
    EXPECT_FALSE(slot(5).Tower);
    ASSERT_NE(top_piece(), nullptr);
    EXPECT_NEAR(top_piece()->position().y, slot_position(5).y - 0.2f, 0.02);
}

// --- stored values out of range ---

struct TamperCase {
    std::string name;
    // Runs before the level loads. As a function it can write several keys, such as a floor count
    // that makes the damaged place exist.
    std::function<void(SaveStore&)> write;
    int floors;              // floors built
    int slot;                // the slot looked at
    // The values after clamping and after the ground floor's default weapon.
    int material, kind;      // what that slot uses
    std::string warned_key;  // the key named in the one warning
};

// Joins the tower fixture with the case parameter, as TowerInterval does.
class TowerTampered : public TowerFixture, public ::testing::WithParamInterface<TamperCase> {};

TEST_P(TowerTampered, ValuesOutsideTheirRangeAreClampedWithOneWarning) {
    const TamperCase& c = GetParam();
    c.write(store());
    load();
    // The count includes the ground floor: Etagen 9 is clamped to 4 and gives five floors, -3 is
    // clamped to 0 and gives one.
    for (int n = 1; n <= c.floors; ++n) EXPECT_NE(floor(n), nullptr) << n;
    EXPECT_EQ(floor(c.floors + 1), nullptr);
    EXPECT_EQ(slot(c.slot).TurmUpgrade, c.material);
    EXPECT_EQ(slot(c.slot).Waffe, c.kind);
    GameObject* built = floor(c.slot + 1);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->find_child("Tag")->tag(), std::to_string(c.material + 1));
    EXPECT_EQ(built->find_child("Waffe") != nullptr, c.kind > 0);
    // The word before the key and the space after it make the whole key match, not just part of a
    // longer one. Exactly one warning may come, however many slots use the value.
    EXPECT_EQ(warnings_about("stored " + c.warned_key + " "), 1) << c.warned_key;
    ASSERT_NE(top_piece(), nullptr);
}

// EtagenAbove looks at slot 4, the highest floor that clamping allows; it has no weapon key, so
// its kind is 0. EtagenBelow looks at the ground floor, which gets kind 1 instead.
INSTANTIATE_TEST_SUITE_P(
    Store, TowerTampered,
    ::testing::Values(
        TamperCase{"EtagenAbove", [](SaveStore& s) { s.WriteInt(keys::Etagen, 9); }, 5, 4, 0, 0, "Etagen"},
        TamperCase{"EtagenBelow", [](SaveStore& s) { s.WriteInt(keys::Etagen, -3); }, 1, 0, 0, 1, "Etagen"},
        TamperCase{"MaterialBelow", [](SaveStore& s) { s.WriteInt(keys::Upgrade(0), -2); }, 1, 0, 0, 1, "Upgrade0"},
        TamperCase{"MaterialAbove",
                   [](SaveStore& s) {
                       // Place 1 needs a floor, or there would be no tag to check. Material 8 is
                       // one past the last and becomes 7, tag "8".
                       s.WriteInt(keys::Etagen, 1);
                       s.WriteInt(keys::Upgrade(1), 8);
                   },
                   2, 1, 7, 0, "Upgrade1"},
        TamperCase{"KindAbove", [](SaveStore& s) { s.WriteInt(keys::Waffe(0), 12); }, 1, 0, 0, 8, "Waffe0"},
        TamperCase{"KindBelow",
                   [](SaveStore& s) {
                       // Again gives place 1 a floor. Its kind -1 becomes 0 and stays 0, since the
                       // default weapon is for the ground floor only.
                       s.WriteInt(keys::Etagen, 1);
                       s.WriteInt(keys::Waffe(1), -1);
                   },
                   2, 1, 0, 0, "Waffe1"},
        // On the ground floor a kind below 0 becomes "none", and none there means kind 1.
        TamperCase{"GroundKindBelow", [](SaveStore& s) { s.WriteInt(keys::Waffe(0), -5); }, 1, 0, 0, 1, "Waffe0"}),
    CaseName{});

// The fallback replaces the stored value before the division, so the result is 1 / 0.95 and not 1.
// Dividing -0.5 itself would leave a negative wait between shots.
TEST_F(TowerBuild, ANonPositiveIntervalFallsBackToOneSecond) {
    store().WriteFloat(keys::Shoottime(0), -0.5f);
    load();
    EXPECT_FLOAT_EQ(slot(0).Shoottime, 1 / 0.95f);
    EXPECT_EQ(warnings_about("stored Shoottime0 "), 1);
}

// Materials run from 0 to 7 and pick the floor model, so with seven models a stored 7 would reach
// past the end.
TEST_F(TowerBuild, ASlotRefusesDataItWouldIndexOutside) {
    // A slot with seven floor models instead of eight is refused when the data loads.
    const auto doc = nlohmann::json::parse(R"({"objects": [{"name": "Slot", "components": [{"type": "LevelTuerme",
        "Turm": ["TurmHolz", "TurmStein", "TurmKupfer", "TurmMetall", "TurmGold", "TurmPlatin", "TurmSmaragd"]}]}]})");
    // The error must come from parsing alone; no level is loaded in this test.
    EXPECT_THROW(engine().assets().parse_scene(doc, "short_slot", "test"), LoadError);
    // The game's own tower passes.
    EXPECT_NO_THROW(engine().assets().template_blueprint("SpielerTurm"));
}

}  // namespace
}  // namespace korvalin::test
