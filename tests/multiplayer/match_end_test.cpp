// The end of a match by absence: the player who leaves or falls silent loses.
#include <gtest/gtest.h>

#include "multiplayer/match_multiplayer.h"
#include "two_games.h"

namespace korvalin::test {
namespace {

class MatchEndTest : public TwoGames {
protected:
    MatchMultiplayer& match(Copy& copy) { return copy.component<MatchMultiplayer>("Match"); }
};

TEST_F(MatchEndTest, APlayerWhoLeavesLosesAndTheOtherIsToldHeWon) {
    enter_match("duel");
    frames(90);
    EXPECT_FALSE(a.shown("Canvas/Result"));
    b.press("Canvas/MenuButton");
    ASSERT_TRUE(until([&] { return a.shown("Canvas/Result"); }));
    EXPECT_TRUE(match(a).won());
    EXPECT_EQ(a.text("Canvas/Result/Card/TitleBar"), "You win!");
    EXPECT_EQ(a.text("Canvas/Result/Card/Text"), "Your opponent left the match.");
    a.press("Canvas/Result/Card/Back");
    frame();
    EXPECT_EQ(a.scene(), "Hauptmenue");
}

TEST_F(MatchEndTest, AnOpponentSilentPastTheTimeoutLoses) {
    enter_match("duel");
    frames(120);
    // Only the first copy runs on: the second says nothing more. Its last
    // beat may be up to one beat period older than its last frame, so eight
    // seconds on it has been silent for at most nine: within the limit.
    for (int i = 0; i < 60 * 8; ++i) a.engine().frame(kFrame);
    EXPECT_FALSE(a.shown("Canvas/Result")) << "at most nine seconds of silence are within the limit";
    for (int i = 0; i < 60 * 3 && !a.shown("Canvas/Result"); ++i) a.engine().frame(kFrame);
    ASSERT_TRUE(a.shown("Canvas/Result"));
    EXPECT_TRUE(match(a).won());
    EXPECT_EQ(a.text("Canvas/Result/Card/Text"), "Your opponent stopped answering.");
}

TEST_F(MatchEndTest, ALostConnectionEndsTheMatchWithAWayBack) {
    enter_match("duel");
    frames(30);
    stop_server();
    ASSERT_TRUE(until([&] { return a.shown("Canvas/Result"); }, 20));
    // Whether the service reports the opponent gone before closing this
    // connection is its own order; either way the match is over with a reason.
    EXPECT_FALSE(a.text("Canvas/Result/Card/Text").empty());
    a.press("Canvas/Result/Card/Back");
    frame();
    EXPECT_EQ(a.scene(), "Hauptmenue");
}

}  // namespace
}  // namespace korvalin::test
