// The receiving device checks each of the opponent's shots against the
// weapons his device declared for his tower: another kind than the floor's,
// a floor with no weapon, and fire faster than the kind can fire on any
// tower are dropped and counted, and play nothing; honest fire at the
// quickest interval a tower can have passes.
#include <gtest/gtest.h>

#include <cmath>

#include "multiplayer/match_weapons.h"
#include "multiplayer/shot_check.h"
#include "multiplayer/tower_sync.h"
#include "two_games.h"

namespace korvalin::test {
namespace {

using Shot = MatchWeapons::Shot;

class MatchShotCheckTest : public TwoGames {
protected:
    void SetUp() override {
        a.store().WriteInt("Etagen", 1);
        // B: the ground floor's kind 1, a kind 3 above it, and a third floor with no weapon.
        b.store().WriteInt("Etagen", 2);
        b.store().WriteInt("Waffe1", 3);
        // B's ground floor at the quickest interval: five purchases of the second stat, as the builder computes them.
        float interval = 1;
        for (int i = 0; i < 5; ++i) interval -= 0.1f;
        b.store().WriteFloat("Shoottime0", interval);
        enter_match("shots");
        ASSERT_TRUE(until([&] { return a.has("GegnerTurm3") && b.has("GegnerTurm2"); })) << "the copies were not built";
        ASSERT_TRUE(until([&] { return a.find("GegnerTurm2").find_child("Waffe") != nullptr; }))
            << "B's weapons never reached A";
    }
    MatchWeapons& weapons(Copy& copy) { return copy.component<MatchWeapons>("Match"); }
    TowerSync& sync(Copy& copy) { return copy.component<TowerSync>("Match"); }
    // B's device, modified, sends what it likes about its own tower.
    void b_sends(std::uint8_t code, const std::vector<std::uint8_t>& payload) {
        b.client().send_message(code, payload, net::Delivery::Reliable, sync(b).own_tower());
    }
    void b_shoots(const Shot& shot) { b_sends(MatchWeapons::kShotCode, MatchWeapons::encode(shot)); }
};

TEST_F(MatchShotCheckTest, ShotsTheDeclaredTowerCouldNotFireAreDroppedAndCounted) {
    b_shoots({1, 1, 1, 8});  // kind 8 from the ground floor, which carries kind 1
    b_shoots({2, 2, 1, 1});  // kind 1 from the floor that carries kind 3
    b_shoots({3, 3, 1, 1});  // from the floor with no weapon
    ASSERT_TRUE(until([&] { return weapons(a).dropped() == 3; }));
    EXPECT_EQ(weapons(a).shots_played(), 0);

    // Twenty at once from the ground floor: only what the kind fires in the
    // network's tolerance passes.
    constexpr int kBurst = 20;
    for (std::uint32_t i = 0; i < kBurst; ++i) b_shoots({4 + i, 1, 1, 1});
    ASSERT_TRUE(until([&] { return weapons(a).shots_played() + weapons(a).dropped() == 3 + kBurst; }));
    const int allowed = static_cast<int>(1 + ShotCheck::kJitterSeconds / ShotCheck::fastest_interval(1));
    EXPECT_GE(weapons(a).shots_played(), allowed);
    EXPECT_LE(weapons(a).shots_played(), allowed + 1) << "a few frames may pass while they arrive";
    const int played = weapons(a).shots_played();

    // Weapons declared anew, kind 8 on the ground floor: refused, and kind 8 still does not fire there.
    b_sends(MatchWeapons::kWeaponsCode, MatchWeapons::encode(MatchWeapons::Kinds{8, 3, 0, 0, 0}));
    b_shoots({100, 1, 1, 8});
    ASSERT_TRUE(until([&] { return weapons(a).dropped() == 3 + kBurst - played + 2; }));
    EXPECT_EQ(weapons(a).shots_played(), played);

    // One interval later the ground floor may fire again, at its own kind.
    frames(static_cast<int>(std::ceil(ShotCheck::fastest_interval(1) / kFrame)) + 1);
    b_shoots({101, 1, 1, 1});
    ASSERT_TRUE(until([&] { return weapons(a).shots_played() == played + 1; }));
}

TEST_F(MatchShotCheckTest, HonestFireAtTheQuickestIntervalPasses) {
    frames(90);  // past the pause at the start
    b.component<TapArea>("Turm2/Platz0/Tap").Tap();
    b.component<TapArea>("Turm1/Platz1/Tap").Tap();
    constexpr int kShots = 12;
    ASSERT_TRUE(until([&] { return weapons(b).shots_sent() >= kShots; }, 30)) << "B did not keep firing";
    ASSERT_TRUE(until([&] { return weapons(a).shots_played() == weapons(b).shots_sent(); }));
    EXPECT_EQ(weapons(a).dropped(), 0);
}

}  // namespace
}  // namespace korvalin::test
