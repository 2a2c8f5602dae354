// The fight: a tap on an own floor and then on an opponent's floor sets the
// own weapon firing; each shot reaches the other device, whose projectile
// hits its own floor there, so the damage is decided by that floor's owner
// and a floor that falls falls on both devices. Bad shots fire nothing.
#include <gtest/gtest.h>

#include "multiplayer/match_weapons.h"
#include "multiplayer/tower_sync.h"
#include "two_games.h"

namespace korvalin::test {
namespace {

class MatchFightTest : public TwoGames {
protected:
    void SetUp() override {
        a.store().WriteInt("Etagen", 1);
        b.store().WriteInt("Etagen", 1);
        b.store().WriteInt("Waffe1", 3);  // B's upper floor carries a kind 3; A's only the ground floor's
        enter_match("fight");
        ASSERT_TRUE(until([&] { return a.has("GegnerTurm2") && b.has("GegnerTurm2"); })) << "the copies were not built";
    }
    MatchWeapons& weapons(Copy& copy) { return copy.component<MatchWeapons>("Match"); }
    TowerSync& sync(Copy& copy) { return copy.component<TowerSync>("Match"); }
    static float life(Copy& copy, const std::string& floor) {
        return copy.engine().world().find(floor)->get<Health>()->Leben;
    }
};

TEST_F(MatchFightTest, TappedFloorsFireAcrossAndTheOwnerDecidesTheDamage) {
    const float before = life(b, "Tower 2");
    // A (actor 1, the left tower) taps its upper floor, then B's upper floor.
    a.component<TapArea>("Turm1/Platz1/Tap").Tap();
    EXPECT_EQ(weapons(a).selected(), 0) << "a floor without a weapon cannot be selected";
    a.component<TapArea>("Turm1/Platz0/Tap").Tap();
    EXPECT_EQ(weapons(a).selected(), 1);
    EXPECT_TRUE(a.shown("Selection"));
    EXPECT_EQ(a.find("Selection").position().x, a.find("Tower 1").position().x);
    a.component<TapArea>("Turm2/Platz1/Tap").Tap();
    EXPECT_FALSE(a.shown("Selection"));
    ASSERT_TRUE(until([&] { return weapons(b).shots_played() >= 1; })) << "no shot reached the other device";
    ASSERT_TRUE(until([&] { return !b.has("Tower 2") || life(b, "Tower 2") < before; }))
        << "the projectile did not hit B's own floor";
    EXPECT_GE(weapons(a).shots_sent(), 1);
    // It keeps firing until the floor falls on B's device; A's copy loses it too.
    ASSERT_TRUE(until([&] { return !a.has("GegnerTurm2"); }, 60)) << "the floor never fell on both devices";
    EXPECT_FALSE(b.has("Tower 2"));
    EXPECT_TRUE(b.has("Tower 1")) << "only the floor aimed at fell";
    EXPECT_EQ(weapons(b).dropped(), 0);
    EXPECT_EQ(weapons(a).shots_played(), 0) << "B never fired";
}

TEST_F(MatchFightTest, TheOpponentsWeaponsStandOnHisCopyFacingTheOtherTower) {
    const auto weapon = [](Copy& copy, const std::string& floor) { return copy.find(floor).find_child("Waffe"); };
    // A sees B's weapons (on the right, facing left), B sees A's (on the left, facing right).
    ASSERT_TRUE(until([&] { return weapon(a, "GegnerTurm2") != nullptr; })) << "B's weapons never reached A";
    ASSERT_NE(weapon(a, "GegnerTurm1"), nullptr) << "the ground floor always carries one";
    ASSERT_NE(weapon(b, "GegnerTurm1"), nullptr);
    EXPECT_EQ(weapon(b, "GegnerTurm2"), nullptr) << "A's upper floor has none";
    EXPECT_FLOAT_EQ(weapon(a, "GegnerTurm2")->find_child("Drehteil")->local().rotation, 180);
    EXPECT_FLOAT_EQ(weapon(b, "GegnerTurm1")->find_child("Drehteil")->local().rotation, 0);
    EXPECT_FLOAT_EQ(weapon(b, "Tower 2")->find_child("Drehteil")->local().rotation, 180) << "B's own, on the right";
    EXPECT_EQ(weapons(a).dropped(), 0);
    // A copy's weapon that is gone shows again with its floor's next shot,
    // which also turns it toward the floor it aims at.
    a.engine().world().destroy(*weapon(a, "GegnerTurm2"));
    frames(1);
    ASSERT_EQ(weapon(a, "GegnerTurm2"), nullptr);
    b.client().send_message(MatchWeapons::kShotCode, MatchWeapons::encode(MatchWeapons::Shot{1, 2, 1, 3}),
                            net::Delivery::Reliable, sync(b).own_tower());
    ASSERT_TRUE(until([&] { return weapons(a).shots_played() == 1; }));
    ASSERT_NE(weapon(a, "GegnerTurm2"), nullptr) << "the shot did not show the weapon";
    GameObject* turned = weapon(a, "GegnerTurm2")->find_child("Drehteil");
    EXPECT_GT(std::abs(turned->local().rotation - 180), 1.0f) << "it turned toward its target";
}

TEST_F(MatchFightTest, TheWeaponsFallSilentOnceTheMatchIsDecided) {
    a.component<TapArea>("Turm1/Platz0/Tap").Tap();
    a.component<TapArea>("Turm2/Platz1/Tap").Tap();
    ASSERT_TRUE(until([&] { return weapons(a).shots_sent() >= 1; }));
    b.press("Canvas/MenuButton");
    ASSERT_TRUE(until([&] { return a.shown("Canvas/Result"); }));
    const int sent = weapons(a).shots_sent();
    frames(120);
    EXPECT_EQ(weapons(a).shots_sent(), sent);
}

TEST_F(MatchFightTest, ForeignReplayedAndMalformedShotsFireNothing) {
    const net::ObjectId b_tower = sync(b).own_tower();
    ASSERT_NE(b_tower, 0u);
    using Shot = MatchWeapons::Shot;
    const auto send = [&](const std::vector<std::uint8_t>& payload, net::ObjectId about) {
        b.client().send_message(MatchWeapons::kShotCode, payload, net::Delivery::Reliable, about);
    };
    send(MatchWeapons::encode(Shot{1, 1, 1, 1}), 0);        // about no tower
    send({1, 2, 3}, b_tower);                               // too short
    send(MatchWeapons::encode(Shot{1, 1, 1, 9}), b_tower);  // no such weapon
    send(MatchWeapons::encode(Shot{1, 1, 6, 1}), b_tower);  // no such floor
    send(MatchWeapons::encode(Shot{1, 4, 1, 1}), b_tower);  // from a floor the copy lacks
    ASSERT_TRUE(until([&] { return weapons(a).dropped() == 5; }));
    send(MatchWeapons::encode(Shot{7, 1, 1, 1}), b_tower);  // good
    send(MatchWeapons::encode(Shot{7, 1, 1, 1}), b_tower);  // replayed
    send(MatchWeapons::encode(Shot{6, 1, 1, 1}), b_tower);  // out of order
    ASSERT_TRUE(until([&] { return weapons(a).dropped() == 7; }));
    EXPECT_EQ(weapons(a).shots_played(), 1);
}

}  // namespace
}  // namespace korvalin::test
