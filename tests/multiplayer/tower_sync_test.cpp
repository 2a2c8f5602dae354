// Both towers on both devices: each copy shows the other's saved tower, a
// floor that falls on its owner's device falls on the other's too, and
// messages not from the owner, replayed or malformed change nothing.
#include <gtest/gtest.h>

#include "multiplayer/health_multiplayer.h"
#include "multiplayer/tower_sync.h"
#include "platform/physics/physics.h"
#include "two_games.h"

namespace korvalin::test {
namespace {

class TowerSyncTest : public TwoGames {
protected:
    void SetUp() override {
        a.store().WriteInt("Etagen", 2);
        b.store().WriteInt("Etagen", 1);
        b.store().WriteInt("Upgrade1", 7);
        enter_match("duel");
        ASSERT_TRUE(until([&] { return has(a, "GegnerTurm2") && has(b, "GegnerTurm3"); }))
            << "the copies were not built";
    }
    static bool has(Copy& copy, const std::string& name) { return copy.engine().world().find(name) != nullptr; }
    static int floors(Copy& copy, const std::string& prefix) {
        int n = 0;
        while (has(copy, prefix + std::to_string(n + 1))) ++n;
        return n;
    }
    TowerSync& sync(Copy& copy) { return copy.component<TowerSync>("Match"); }

    static std::vector<std::uint8_t> floor_loss(std::uint32_t sequence, int floor) {
        return {static_cast<std::uint8_t>(sequence), 0, 0, 0, static_cast<std::uint8_t>(floor)};
    }
};

TEST_F(TowerSyncTest, EachDeviceShowsTheOtherTowerFromItsSaveOnTheOtherSide) {
    EXPECT_EQ(floors(a, "Tower "), 3);
    EXPECT_EQ(floors(a, "GegnerTurm"), 2);
    EXPECT_EQ(floors(b, "Tower "), 2);
    EXPECT_EQ(floors(b, "GegnerTurm"), 3);
    EXPECT_GT(a.find("GegnerTurm1").position().x, 0) << "the second player's tower stands on the right";
    EXPECT_LT(b.find("GegnerTurm1").position().x, 0);
    EXPECT_EQ(a.find("GegnerTurm1").get<Health>(), nullptr) << "a copy takes no damage of its own";
    EXPECT_EQ(sync(a).dropped(), 0);
    EXPECT_EQ(sync(b).dropped(), 0);
}

TEST_F(TowerSyncTest, AFloorThatFallsOnItsOwnersDeviceFallsOnTheOtherToo) {
    a.knock_down("Tower 2");
    ASSERT_TRUE(until([&] { return floors(b, "GegnerTurm") == 2; }));
    EXPECT_EQ(floors(a, "Tower "), 2);
    EXPECT_EQ(sync(b).dropped(), 0);
}

TEST_F(TowerSyncTest, ForeignReplayedAndMalformedFloorLossesChangeNothing) {
    const net::ObjectId b_tower = sync(b).own_tower();
    ASSERT_NE(b_tower, 0u);
    // About an object the sender does not own: the service drops it.
    b.client().send_message(TowerSync::kFloorLostCode, floor_loss(1, 1), net::Delivery::Reliable, sync(a).own_tower());
    // About no tower, malformed, of a floor that cannot be: dropped here.
    b.client().send_message(TowerSync::kFloorLostCode, floor_loss(1, 1), net::Delivery::Reliable, 0);
    const std::vector<std::uint8_t> short_payload{1, 2};
    b.client().send_message(TowerSync::kFloorLostCode, short_payload, net::Delivery::Reliable, b_tower);
    b.client().send_message(TowerSync::kFloorLostCode, floor_loss(1, 9), net::Delivery::Reliable, b_tower);
    ASSERT_TRUE(until([&] { return sync(a).dropped() == 3; }));
    // A good one, then the same again: the replay is dropped.
    b.client().send_message(TowerSync::kFloorLostCode, floor_loss(5, 1), net::Delivery::Reliable, b_tower);
    b.client().send_message(TowerSync::kFloorLostCode, floor_loss(5, 1), net::Delivery::Reliable, b_tower);
    b.client().send_message(TowerSync::kFloorLostCode, floor_loss(4, 1), net::Delivery::Reliable, b_tower);
    ASSERT_TRUE(until([&] { return sync(a).dropped() == 5; }));
    EXPECT_EQ(floors(a, "GegnerTurm"), 1);
    EXPECT_EQ(floors(a, "Tower "), 3) << "nothing reaches the own tower";
    EXPECT_GE(server().stats().dropped_not_owner, 1u);
}

// A damaged save is read alike for the own tower and for the description the
// other device builds its copy from: both show the same floors.
class TowerSyncDamagedSaveTest : public TwoGames {
protected:
    void SetUp() override {
        a.store().WriteInt("Etagen", 9);
        a.store().WriteInt("Upgrade0", 12);
        b.store().WriteInt("Etagen", -3);
        enter_match("duel");
        ASSERT_TRUE(until([&] { return has(a, "GegnerTurm1") && has(b, "GegnerTurm1"); }))
            << "the copies were not built";
        frames(5);
    }
    static bool has(Copy& copy, const std::string& name) { return copy.engine().world().find(name) != nullptr; }
    static int floors(Copy& copy, const std::string& prefix) {
        int n = 0;
        while (has(copy, prefix + std::to_string(n + 1))) ++n;
        return n;
    }
};

TEST_F(TowerSyncDamagedSaveTest, TheOwnTowerAndItsCopyHaveTheSameFloors) {
    EXPECT_EQ(floors(a, "Tower "), 5) << "\"Etagen\" 9 is used as 4";
    EXPECT_EQ(floors(b, "GegnerTurm"), 5) << "the copy of A's tower";
    EXPECT_EQ(floors(b, "Tower "), 1) << "\"Etagen\" -3 is used as 0";
    EXPECT_EQ(floors(a, "GegnerTurm"), 1) << "the copy of B's tower";
    EXPECT_TRUE(a.engine().log().contains("match tower place 0: stored Etagen 9 is outside 0 to 4; using 4"));
}

}  // namespace
}  // namespace korvalin::test
