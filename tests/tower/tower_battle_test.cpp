// A short battle on the fixture level: a tower of three floors built from the
// store fires at the enemy floors on taps, loses its ground floor to the
// enemy gunner, shifts down and keeps fighting.
#include "battle/health.h"
#include "battle/schiessen_gegner.h"
#include "tower/tower_fixture.h"

namespace korvalin::test {
namespace {

using TowerBattle = TowerFixture;

float hit_points(GameObject* floor) { return floor->get<Health>()->Leben; }

TEST_F(TowerBattle, AThreeFloorTowerLosesItsGroundFloorShiftsAndKeepsFighting) {
    store().WriteInt(keys::Etagen, 2);
    store().WriteInt(keys::Waffe(1), 3);
    store().WriteInt(keys::Upgrade(1), 1);
    store().WriteInt(keys::Waffe(2), 7);
    store().WriteInt(keys::Upgrade(2), 3);
    load("tower_battle");
    // The gunner aims at the ground floor only.
    auto* gunner = enemy(2)->find_child("Waffe")->get<SchießenGegner>();
    ASSERT_NE(gunner, nullptr);
    gunner->Tuerme = 0;

    tap_floor(0);
    tap_enemy(1);
    tap_floor(1);
    tap_enemy(2);
    tap_floor(2);
    tap_enemy(3);
    EXPECT_EQ(shots().size(), 3u);

    const ObjectRef ground = floor(1)->ref();
    GameObject* second = floor(2);
    GameObject* third = floor(3);
    ASSERT_TRUE(run_until([&] { return !ground; }, 60)) << "the gunner never brought the ground floor down";
    const double fallen = now();
    EXPECT_GT(fallen, 5);  // some 29 hits of 1.75, and a few small fires
    const float enemy1 = hit_points(enemy(1)), enemy2 = hit_points(enemy(2)), enemy3 = hit_points(enemy(3));
    EXPECT_LT(enemy1, 200);
    EXPECT_LT(enemy2, 200);
    EXPECT_LT(enemy3, 200);

    run_for(0.3);
    EXPECT_EQ(floor(1), second);
    EXPECT_EQ(floor(2), third);
    EXPECT_EQ(floor(3), nullptr);
    EXPECT_EQ(slot(0).Waffe, 3);
    EXPECT_EQ(slot(1).Waffe, 7);
    EXPECT_EQ(slot(0).Target.get(), enemy(2));
    EXPECT_EQ(slot(1).Target.get(), enemy(3));

    // After the turning both floors fire again, from their new places.
    run_for(3);
    const float ground_muzzle_y = slot(0).FirePoint->position().y;
    const float second_muzzle_y = slot(1).FirePoint->position().y;
    int from_ground = 0, from_second = 0;
    for (const Seen& s : shots_since(fallen + 1.5)) {
        from_ground += std::abs(s.position.y - ground_muzzle_y) < 0.05f;
        from_second += std::abs(s.position.y - second_muzzle_y) < 0.05f;
    }
    EXPECT_GE(from_ground, 2);
    EXPECT_GE(from_second, 2);
    EXPECT_NEAR(second->position().y, slot_position(0).y, 0.1);
    EXPECT_NEAR(third->position().y, slot_position(1).y, 0.1);
    EXPECT_NEAR(top_piece()->position().y, slot_position(2).y - 0.2f, 0.15);
    // Shots fired at the first enemy floor before the fall have landed by now.
    const float enemy1_later = hit_points(enemy(1));
    run_for(2);
    EXPECT_LT(hit_points(enemy(2)), enemy2);
    EXPECT_LT(hit_points(enemy(3)), enemy3);
    EXPECT_EQ(hit_points(enemy(1)), enemy1_later);  // nobody aims at it any more

    // The moved floors can be given new targets.
    tap_floor(0);
    tap_enemy(1);
    EXPECT_EQ(slot(0).Target.get(), enemy(1));
}

}  // namespace
}  // namespace korvalin::test
