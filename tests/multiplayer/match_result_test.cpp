// The end of a match by a top piece: the player whose top piece lands on the
// sensor at his tower's foot loses, both devices show the same winner, and
// the service records the result once in its log. A result that is not the
// sender's own loss changes nothing, and a claim of victory alone is no
// result for the service.
#include <gtest/gtest.h>

#include "multiplayer/match_multiplayer.h"
#include "multiplayer/tower_sync.h"
#include "two_games.h"

namespace korvalin::test {
namespace {

class MatchResultTest : public TwoGames {
protected:
    void SetUp() override {
        // Only a ground floor each: its fall brings the top piece down.
        enter_match("final");
        ASSERT_TRUE(until([&] { return a.has("GegnerTurm1") && b.has("GegnerTurm1"); })) << "the copies were not built";
        frames(60);  // the top pieces settle on the ground floors
    }
    MatchMultiplayer& match(Copy& copy) { return copy.component<MatchMultiplayer>("Match"); }
    TowerSync& sync(Copy& copy) { return copy.component<TowerSync>("Match"); }

    static std::vector<std::uint8_t> winner(int actor) { return {static_cast<std::uint8_t>(actor), 0}; }
};

TEST_F(MatchResultTest, TheFallenTopPieceLosesAndBothDevicesShowTheSameWinner) {
    EXPECT_FALSE(a.shown("Canvas/Result"));
    b.knock_down("Tower 1");
    ASSERT_TRUE(until([&] { return b.shown("Canvas/Result") && a.shown("Canvas/Result"); }))
        << "the match did not end on both devices";
    EXPECT_EQ(b.text("Canvas/Result/Card/TitleBar"), "You lose");
    EXPECT_EQ(b.text("Canvas/Result/Card/Text"), "The top piece of your tower fell.");
    EXPECT_FALSE(match(b).won());
    EXPECT_EQ(a.text("Canvas/Result/Card/TitleBar"), "You win!");
    EXPECT_EQ(a.text("Canvas/Result/Card/Text"), "The top piece of your opponent's tower fell.");
    EXPECT_TRUE(match(a).won());
    ASSERT_TRUE(until([&] { return server().stats().match_results == 1; }));
    EXPECT_TRUE(server().logged("match result: room \"final\" won by actor 1"));

    // A second result for the room is refused by the service, and a result
    // naming its own sender the winner is dropped by the other device.
    b.client().send_message(MatchMultiplayer::kResultCode, winner(2), net::Delivery::Reliable, sync(b).own_tower());
    ASSERT_TRUE(until([&] { return server().stats().dropped_bad_result == 1 && match(a).dropped() == 1; }));
    EXPECT_EQ(server().stats().match_results, 1u);
    EXPECT_EQ(a.text("Canvas/Result/Card/TitleBar"), "You win!");
}

TEST_F(MatchResultTest, AResultNotFromTheLoserOfHisOwnTowerChangesNothing) {
    // About the other's tower (the service drops it), then about no tower.
    a.client().send_message(MatchMultiplayer::kResultCode, winner(1), net::Delivery::Reliable, sync(b).own_tower());
    a.client().send_message(MatchMultiplayer::kResultCode, winner(3), net::Delivery::Reliable, sync(a).own_tower());
    ASSERT_TRUE(until([&] { return match(b).dropped() == 1 && server().stats().dropped_bad_result == 1; }));
    EXPECT_GE(server().stats().dropped_not_owner, 1u);
    EXPECT_FALSE(b.shown("Canvas/Result"));
    EXPECT_EQ(server().stats().match_results, 0u);
}

TEST_F(MatchResultTest, ARogueClaimOfVictoryIsNoResultAndTheHonestWinIsRecorded) {
    // B's device, modified, says it won while A is still in the match.
    b.client().send_message(MatchMultiplayer::kResultCode, winner(2), net::Delivery::Reliable, sync(b).own_tower());
    ASSERT_TRUE(until([&] { return match(a).dropped() == 1; }));
    EXPECT_FALSE(a.shown("Canvas/Result"));
    EXPECT_EQ(server().stats().match_results, 0u);
    EXPECT_FALSE(server().logged("match result"));
    EXPECT_EQ(server().stats().unconfirmed_results, 1u);

    // B leaves: A wins by absence, and that is the result the service records.
    b.client().leave_room();
    ASSERT_TRUE(until([&] { return a.shown("Canvas/Result"); }));
    EXPECT_EQ(a.text("Canvas/Result/Card/TitleBar"), "You win!");
    ASSERT_TRUE(until([&] { return server().stats().match_results == 1; }));
    EXPECT_TRUE(server().logged("match result: room \"final\" won by actor 1"));
    EXPECT_FALSE(server().logged("won by actor 2"));
    EXPECT_EQ(server().stats().dropped_bad_result, 0u);
}

}  // namespace
}  // namespace korvalin::test
