// The name plates of a match on both devices: each shows its own stored name
// on its own side (NamesMultiplayer), and the opponent's nickname from the
// room's player list on the other (NamesGegner); an opponent without a
// nickname shows as "Player". Only the first player gives the room service a
// nickname, as he enters the match; the second player has none there.
#include <gtest/gtest.h>

#include "multiplayer/two_games.h"

namespace korvalin::test {
namespace {

struct MatchNamesTest : TwoGames {
    // The plates of the first player's side (left) and of the second's (right).
    static std::pair<std::string, std::string> plates(Copy& copy) {
        return {copy.text("Canvas/Player1/Name"), copy.text("Canvas/Player2/Name")};
    }
};

TEST_F(MatchNamesTest, TheSecondPlayerSeesTheFirstByHisNickname) {
    a.store().WriteText("Name", "Alice");
    b.store().WriteText("Name", "Bob");
    enter_match("names");
    ASSERT_TRUE(until([&] { return plates(b).first == "Alice"; }))
        << "b's plates: " << plates(b).first << " | " << plates(b).second;
    EXPECT_EQ(b.text("Canvas/Player1/Shadow"), "Alice");
    EXPECT_EQ(plates(b).second, "Bob");
    frames(5);
    EXPECT_EQ(plates(a).first, "Alice");
    // The second player has no nickname at the service: "Player" on the first device.
    EXPECT_EQ(plates(a).second, "Player");
    EXPECT_EQ(a.text("Canvas/Player2/Shadow"), "Player");
}

TEST_F(MatchNamesTest, AFirstPlayerWithoutANameShowsAsPlayer) {
    b.store().WriteText("Name", "Bob");
    enter_match("nameless");
    frames(30);
    EXPECT_EQ(plates(b).first, "Player");
    EXPECT_EQ(plates(b).second, "Bob");
}

// A stored name with a control character reaches the opponent's plate in its
// printable part.
TEST_F(MatchNamesTest, TheNicknameIsShownPrintable) {
    a.store().WriteText("Name", "Al\x01ice");
    enter_match("printable");
    ASSERT_TRUE(until([&] { return plates(b).first == "Alice"; })) << plates(b).first;
}

}  // namespace
}  // namespace korvalin::test
