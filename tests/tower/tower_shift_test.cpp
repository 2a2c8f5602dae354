// Floors falling into place: a slot whose floor is gone takes over the floor
// above with its weapon, target and shooting state. Real physics: the floors
// above drop onto the ground or the floor below.
#include <cmath>

#include "battle/enemy_item_targets.h"
#include "tower/tower_fixture.h"

namespace korvalin::test {
namespace {

class TowerShift : public TowerFixture {
protected:
    // Destroys a floor and runs until the slot below it has taken over `next`.
    double knock_down(int number, GameObject* next, int taking_slot) {
        world().destroy(*floor(number));
        const double at = now();
        EXPECT_TRUE(run_until([&] { return slot(taking_slot).Tower.get() == next; }, 0.2));
        return at;
    }
    static float angle_to(const GameObject& from, const GameObject& to) {
        const Vec3 a = from.position(), b = to.position();
        return std::atan2(b.y - a.y, b.x - a.x) * 57.29578f;
    }
};

void expect_rhythm(const std::vector<Seen>& shots, double interval) {
    for (std::size_t i = 1; i < shots.size(); ++i) {
        const double gap = shots[i].time - shots[i - 1].time;
        EXPECT_GE(gap, interval - 1e-6) << "shot " << i;
        EXPECT_LE(gap, interval + kFrame + 1e-6) << "shot " << i;
    }
}

TEST_F(TowerShift, TheFloorAboveTakesTheGroundsPlaceTurnsForASecondAndFiresOnAtItsTarget) {
    store().WriteInt(keys::Etagen, 1);
    store().WriteInt(keys::Upgrade(1), 2);
    store().WriteInt(keys::Waffe(1), 1);
    load();
    run_for(0.5);  // the floors settle
    enemy_item_targets(engine()).Tuerme = 99;
    tap_floor(1);
    tap_enemy(2);
    run_for(0.3);
    ASSERT_EQ(shots().size(), 1u);

    GameObject* moving = floor(2);
    ASSERT_NE(moving, nullptr);
    const float depth_before = moving->position().z;
    const float aim_before = slot(1).Waffedrehen->rotation();
    const double fallen = knock_down(1, moving, 0);
    const double shifted = now();
    EXPECT_LE(shifted - fallen, 0.075 + 2 * kFrame);

    LevelTuerme& ground = slot(0);
    EXPECT_EQ(moving->name(), "Tower 1");
    EXPECT_EQ(floor(2), nullptr);
    EXPECT_EQ(ground.Tag, "3");
    EXPECT_EQ(ground.TurmUpgrade, 2);
    EXPECT_EQ(ground.Tuerme, 0);
    EXPECT_EQ(enemy_item_targets(engine()).Tuerme, 0);
    EXPECT_EQ(ground.Waffe, 1);
    EXPECT_TRUE(ground.Ja);
    EXPECT_FALSE(ground.Ja2);  // the ground floor itself was not shooting
    EXPECT_EQ(ground.Target.get(), enemy(2));
    EXPECT_EQ(ground.name2, "GegnerTurm2");
    EXPECT_FLOAT_EQ(moving->position().z, depth_before - 0.1f);
    EXPECT_EQ(ground.Weapon.get(), moving->find_child("Waffe"));
    EXPECT_EQ(ground.Weapon->local().position, (Vec3{3.07f, -1.61f, -2}));

    // The state moved down one slot in the store.
    EXPECT_TRUE(store().ReadBool(keys::Schiessen(0)));
    EXPECT_FALSE(store().Exists(keys::Schiessen(1)));
    EXPECT_EQ(store().ReadText(keys::Name(0)), "GegnerTurm2");
    EXPECT_FALSE(store().Exists(keys::Name(1)));
    EXPECT_EQ(store().ReadInt(keys::WaffeS(0)), 1);
    EXPECT_FALSE(store().Exists(keys::WaffeS(1)));

    // The slot above has nothing left to take over.
    EXPECT_FALSE(slot(1).Ja);
    EXPECT_FALSE(slot(1).AuswaehlenObj[2]->active_self());

    // No selection for 0.8 s.
    tap_floor(0);
    EXPECT_FALSE(ground.Auswahlbool);
    EXPECT_FALSE(ground.AuswaehlenObj[2]->active_self());
    run_for(0.7);
    tap_floor(0);
    EXPECT_FALSE(ground.Auswahlbool);

    // About a second of turning, then fire at the same target.
    ASSERT_TRUE(run_until([&] { return !shots_since(shifted).empty(); }, 2));
    const Seen first = shots_since(shifted).front();
    EXPECT_NEAR(first.time - shifted, 7 * 0.15, 2 * kFrame);
    EXPECT_NEAR(first.rotation - 90, angle_to(*ground.Waffedrehen, *enemy(2)), 1e-2);
    EXPECT_GT(std::abs(first.rotation - 90 - aim_before), 1.0f);  // it turned after the drop
    // The floor has fallen into the ground slot.
    EXPECT_NEAR(moving->position().y, slot_position(0).y, 0.1);
    EXPECT_NEAR(moving->position().x, slot_position(0).x, 0.01);

    tap_floor(0);
    EXPECT_TRUE(ground.Auswahlbool);
    tap_open_field();
    run_for(5);
    const auto after = shots_since(shifted);
    expect_rhythm(after, ground.Shoottime);
    EXPECT_EQ(after.size(), 1u + static_cast<std::size_t>(5 / (ground.Shoottime + kFrame)));
}

TEST_F(TowerShift, ASlotThatWasShootingItselfFiresOncePerIntervalAfterTheShift) {
    store().WriteInt(keys::Etagen, 1);
    store().WriteInt(keys::Waffe(1), 2);
    store().WriteFloat(keys::Shoottime(0), 0.6f);
    load();
    run_for(0.5);
    tap_floor(0);
    tap_enemy(1);
    tap_floor(1);
    tap_enemy(3);
    // Both floors fire; the ground floor's routine is waiting when its floor goes.
    run_for(0.2);
    GameObject* moving = floor(2);
    const double shifted = knock_down(1, moving, 0);

    LevelTuerme& ground = slot(0);
    EXPECT_TRUE(ground.Ja);
    EXPECT_TRUE(ground.Ja2);
    EXPECT_EQ(ground.Target.get(), enemy(3));
    EXPECT_EQ(ground.Waffe, 2);
    run_for(1.5);
    const double settled = now();
    run_for(6);
    const auto later = shots_since(settled);
    // One routine only: every shot leaves the taken-over floor's muzzle at the ground slot's interval.
    ASSERT_FALSE(later.empty());
    expect_rhythm(later, ground.Shoottime);
    const std::size_t per_interval = static_cast<std::size_t>(6 / (ground.Shoottime + kFrame));
    EXPECT_GE(later.size(), per_interval);
    EXPECT_LE(later.size(), per_interval + 1);
    const Vec3 muzzle = ground.FirePoint->position();
    for (const Seen& s : later) {
        EXPECT_NEAR(s.position.x, muzzle.x, 1e-3);
        EXPECT_NEAR(s.position.y, muzzle.y, 1e-3);
    }
    // Nothing was fired between the shift and the end of the turning.
    for (const Seen& s : shots_since(shifted)) EXPECT_GE(s.time - shifted, 7 * 0.15 - 2 * kFrame);
}

TEST_F(TowerShift, TheTopFloorFallingTakesNothingOverAndHidesItsMarker) {
    store().WriteInt(keys::Etagen, 2);
    store().WriteInt(keys::Upgrade(2), 4);
    store().WriteInt(keys::Waffe(2), 5);
    load();
    run_for(0.5);
    GameObject* first = floor(1);
    GameObject* second = floor(2);
    tap_floor(2);
    ASSERT_TRUE(slot(2).AuswaehlenObj[4]->active_self());
    ASSERT_TRUE(slot(2).Auswahlbool);
    const float top_y = top_piece()->position().y;

    world().destroy(*floor(3));
    run_for(0.2);
    EXPECT_FALSE(slot(2).AuswaehlenObj[4]->active_self());
    // The selection went with the floor: a tap on an enemy floor fires nothing.
    EXPECT_FALSE(slot(2).Auswahlbool);
    tap_enemy(1);
    EXPECT_TRUE(shots().empty());
    EXPECT_EQ(floor(1), first);
    EXPECT_EQ(floor(2), second);
    EXPECT_EQ(floor(3), nullptr);
    EXPECT_EQ(slot(0).Tower.get(), first);
    EXPECT_EQ(slot(1).Tower.get(), second);
    EXPECT_TRUE(slot(0).Auswahl);
    EXPECT_TRUE(slot(1).Auswahl);
    EXPECT_EQ(store().ReadInt(keys::WaffeS(2)), 5);
    EXPECT_EQ(slot(2).Tuerme, 2);

    // The top piece drops onto the floor below.
    run_for(1.5);
    EXPECT_NEAR(top_piece()->position().y, top_y - kSlotStep, 0.1);
}

TEST_F(TowerShift, AShiftClimbsTheTowerOneSlotAtATimeWithTheLaserBeamFollowing) {
    store().WriteInt(keys::Etagen, 2);
    store().WriteInt(keys::Upgrade(1), 6);
    store().WriteInt(keys::Waffe(1), 7);
    store().WriteInt(keys::Upgrade(2), 1);
    store().WriteInt(keys::Waffe(2), 3);
    load();
    run_for(0.5);
    tap_floor(1);
    tap_enemy(1);
    tap_floor(2);
    tap_enemy(3);
    GameObject* laser_floor = floor(2);
    GameObject* upper_floor = floor(3);
    knock_down(1, laser_floor, 0);
    ASSERT_TRUE(run_until([&] { return slot(1).Tower.get() == upper_floor; }, 0.2));

    EXPECT_EQ(laser_floor->name(), "Tower 1");
    EXPECT_EQ(upper_floor->name(), "Tower 2");
    EXPECT_EQ(floor(3), nullptr);
    struct Expect {
        int kind, material;
        std::string target;
    };
    const Expect expected[] = {{7, 6, "GegnerTurm1"}, {3, 1, "GegnerTurm3"}};
    for (int id = 0; id < 2; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(slot(id).Waffe, expected[id].kind);
        EXPECT_EQ(slot(id).TurmUpgrade, expected[id].material);
        EXPECT_EQ(slot(id).Tuerme, id);
        EXPECT_TRUE(slot(id).Ja);
        EXPECT_EQ(store().ReadInt(keys::WaffeS(id)), expected[id].kind);
        EXPECT_EQ(store().ReadText(keys::Name(id)), expected[id].target);
        EXPECT_TRUE(store().ReadBool(keys::Schiessen(id)));
    }
    EXPECT_FALSE(store().Exists(keys::WaffeS(2)));
    EXPECT_FALSE(store().Exists(keys::Name(2)));
    EXPECT_FALSE(store().Exists(keys::Schiessen(2)));
    EXPECT_EQ(enemy_item_targets(engine()).Tuerme, 1);  // the extra floors still standing
    EXPECT_EQ(slot(2).Tuerme, 2);                       // a slot that took nothing over keeps its count

    // The beam's start follows the falling muzzle; its end is set on the target after the 18th step.
    run_for(2);
    LevelTuerme& ground = slot(0);
    ASSERT_TRUE(ground.linerenderer);
    EXPECT_EQ(ground.linerenderer.object().get(), laser_floor->find_child("Waffe/Drehteil/Laser"));
    EXPECT_TRUE(ground.linerenderer.object()->active_self());
    const Vec3 muzzle = ground.FirePoint->position();
    EXPECT_NEAR(ground.linerenderer->start.x, muzzle.x, 0.02);
    EXPECT_NEAR(ground.linerenderer->start.y, muzzle.y, 0.02);
    EXPECT_FLOAT_EQ(ground.linerenderer->start.z, 175);
    EXPECT_NEAR(ground.linerenderer->end.y, enemy(1)->position().y - 0.2f, 1e-3);
    // Both moved floors fire again.
    run_for(2);
    int from_ground = 0, from_second = 0;
    const Vec3 second_muzzle = slot(1).FirePoint->position();
    for (const Seen& s : shots_since(now() - 2)) {
        from_ground += std::abs(s.position.y - muzzle.y) < 0.05f;
        from_second += std::abs(s.position.y - second_muzzle.y) < 0.05f;
    }
    EXPECT_GE(from_ground, 1);
    EXPECT_GE(from_second, 1);
}

TEST_F(TowerShift, AFloorNeverGivenATargetTakesNoOldTargetAlongWhenItMovesDown) {
    store().WriteInt(keys::Etagen, 2);
    store().WriteInt(keys::Waffe(1), 2);
    store().WriteInt(keys::Waffe(2), 3);
    load();
    run_for(0.5);
    // The second floor shoots; the third is never given a target.
    tap_floor(1);
    tap_enemy(2);
    run_for(0.2);  // its routine waits: the slot's check sees the floor go first
    ASSERT_EQ(shots().size(), 1u);
    GameObject* third = floor(3);
    knock_down(2, third, 1);

    // Slot 1 now holds a floor that is not shooting and aims at nothing, in
    // memory and in its scratch keys alike.
    EXPECT_FALSE(slot(1).Ja);
    EXPECT_FALSE(store().Exists(keys::Schiessen(1)) && store().ReadBool(keys::Schiessen(1)));
    EXPECT_FALSE(store().Exists(keys::Name(1)));
    EXPECT_EQ(store().ReadInt(keys::WaffeS(1)), 3);

    // The ground floor goes too: the third floor drops to the ground and stays quiet.
    run_for(1.5);
    const double before = now();
    knock_down(1, third, 0);
    EXPECT_FALSE(slot(0).Ja);
    EXPECT_FALSE(store().Exists(keys::Schiessen(0)) && store().ReadBool(keys::Schiessen(0)));
    run_for(3);
    EXPECT_TRUE(shots_since(before).empty());

    // Given a target of its own, it fires at once.
    run_for(0.5);  // past the selection block
    tap_floor(0);
    tap_enemy(1);
    EXPECT_TRUE(slot(0).Ja);
    EXPECT_EQ(shots_since(before).size(), 1u);
}

struct TagCase {
    std::string name;
    std::string tag;
    int material;
    int warnings;
};

class TowerShiftTag : public TowerShift, public ::testing::WithParamInterface<TagCase> {};

TEST_P(TowerShiftTag, TheMaterialComesFromTheFloorsTagAndABadTagIsClamped) {
    const TagCase& c = GetParam();
    store().WriteInt(keys::Etagen, 1);
    load();
    GameObject* moving = floor(2);
    moving->find_child("Tag")->set_tag(c.tag);
    knock_down(1, moving, 0);
    EXPECT_EQ(slot(0).TurmUpgrade, c.material);
    EXPECT_EQ(warnings_about("material"), c.warnings);
    tap_floor(0);  // the marker shown later is within the list
    run_for(1);
    tap_floor(0);
    EXPECT_TRUE(slot(0).AuswaehlenObj[static_cast<std::size_t>(c.material)]->active_self());
}

INSTANTIATE_TEST_SUITE_P(Tags, TowerShiftTag,
                         ::testing::Values(TagCase{"Diamond", "8", 7, 0}, TagCase{"NotANumber", "Holz", 0, 1},
                                           TagCase{"Empty", "", 0, 1}, TagCase{"TrailingText", "3a", 0, 1},
                                           TagCase{"AboveRange", "12", 7, 1}, TagCase{"BelowRange", "0", 0, 1}),
                         CaseName{});

// The count of the player's floors the enemy's items aim at belongs to one
// game: two games in one process (a two-player test, the runner's instances)
// keep their own, through a level's start and a floor shift in either.
TEST(EnemyItemTargetsTest, TwoGamesInOneProcessKeepTheirOwnCountOfThePlayersFloors) {
    TempFolder saves_a{"korvalin-targets-a"}, saves_b{"korvalin-targets-b"};
    Game a{KORVALIN_GAME_ASSETS, saves_a.path(), 3};
    Game b{KORVALIN_GAME_ASSETS, saves_b.path(), 4};
    for (Game* g : {&a, &b}) g->engine().log().set_echo(false);
    a.store().WriteInt(keys::Etagen, 1);
    b.store().WriteInt(keys::Etagen, 3);
    a.engine().scenes().load_now("Level1");
    a.engine().frame(kFrame);
    b.engine().scenes().load_now("Level1");
    b.engine().frame(kFrame);
    EXPECT_EQ(enemy_item_targets(a.engine()).Tuerme, 1) << "the other game's start changed this game's count";
    EXPECT_EQ(enemy_item_targets(b.engine()).Tuerme, 3);
    enemy_item_targets(b.engine()).Tuerme = 2;  // as a slot of B taking over the floor above
    a.engine().frame(kFrame);
    EXPECT_EQ(enemy_item_targets(a.engine()).Tuerme, 1);
    a.engine().scenes().load_now("Level1");
    a.engine().frame(kFrame);
    EXPECT_EQ(enemy_item_targets(b.engine()).Tuerme, 2) << "kept across the other game's scene load";
}

}  // namespace
}  // namespace korvalin::test
