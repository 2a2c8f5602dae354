// The match autoplay: two copies, each driven by it, meet in the room it
// names and fight until one top piece falls; each agrees on the winner.
#include <gtest/gtest.h>

#include "battle/object_names.h"
#include "multiplayer/match_autoplay.h"
#include "multiplayer/match_multiplayer.h"
#include "two_games.h"

namespace korvalin::test {
namespace {

class MatchAutoplayTest : public TwoGames {
protected:
    static MatchAutoplay& drive(Copy& copy, const std::string& room) {
        auto& autoplay = copy.engine().add_component<MatchAutoplay>(
            copy.engine().create_object(std::string(names::AutoplayDriver)));
        autoplay.Room = room;
        return autoplay;
    }
};

TEST_F(MatchAutoplayTest, TwoAutoplaysMeetInTheirRoomAndPlayTheMatchToItsEnd) {
    MatchAutoplay& first = drive(a, "duel");
    MatchAutoplay& second = drive(b, "duel");
    enter_lobby({&a, &b});
    ASSERT_TRUE(until([&] { return a.scene() == "Game" && b.scene() == "Game"; })) << "they never met in the match";
    EXPECT_EQ(a.client().room_name(), "duel");
    EXPECT_EQ(first.finished_match(), nullptr);
    // A fresh tower's ground floor falls in well under a minute of game time.
    ASSERT_TRUE(until([&] { return first.finished_match() && second.finished_match(); }, 60))
        << "the match did not end";
    const MatchMultiplayer& one = *first.finished_match();
    const MatchMultiplayer& two = *second.finished_match();
    EXPECT_TRUE(one.won() != two.won()) << "exactly one copy won";
    EXPECT_TRUE(one.lost() || two.lost()) << "the other lost by its top piece";
    EXPECT_EQ(one.won() ? two.why() : one.why(), "The top piece of your tower fell.");
    ASSERT_TRUE(until([&] { return server().logged("match result: room \"duel\""); }));
}

}  // namespace
}  // namespace korvalin::test
