// The lobby and the way into the match, with two copies of the game and a
// room service on loopback: connection, name, room list, create, join,
// join-or-create, the waiting text, refusals, a lost connection, the paused
// match scene and each player's own tower.
#include <gtest/gtest.h>

#include "multiplayer/health_multiplayer.h"
#include "multiplayer/room_listing.h"
#include "multiplayer/show_rooms.h"
#include "platform/store/save_store.h"
#include "two_games.h"

namespace korvalin::test {
namespace {

// Adds nothing to the fixture with the two copies a and b; it only gives these tests a suite name
// of their own.
class LobbyTest : public TwoGames {};

// The entry of the room list naming `room`, or null.
RoomListing* listed(Copy& copy, const std::string& room) {
    // An entry's reference may be empty, so it is tested before its name is read. Callers look the
    // room up anew each time and do not keep the pointer, since the list changes as rooms come and
    // go.
    for (const auto& entry : copy.component<ShowRooms>("Canvas/Lobby/RoomWindow/Rooms")._roomListingButtons)
        if (entry && entry->RoomName == room) return entry.get();
    return nullptr;
}

TEST_F(LobbyTest, ConnectsJoinsTheLobbyAndLogsEachStep) {
    enter_lobby({&a});
    EXPECT_FALSE(a.shown("Canvas/Connecting"));
    EXPECT_FALSE(a.shown("Canvas/Lost"));
    // Each line only has to be in the log; their order is not checked.
    for (const char* line : {"Connecting to Server.......", "We are connected", "On Joined Lobby"})
        EXPECT_TRUE(a.logged(line)) << line;
}

TEST_F(LobbyTest, TheNameIsStoredAndShownWithoutControlCharacters) {
    enter_lobby({&a});
    // The bell and the line break are dropped and the letters around them close up. The hex escape
    // ends before the i, which is no hex digit.
    a.type("Canvas/Lobby/NameInput", "Al\x07ice\n");
    a.press("Canvas/Lobby/SaveName");
    EXPECT_EQ(a.store().ReadText("Name"), "Alice");
    EXPECT_EQ(a.text("Canvas/Lobby/PlayerName"), "Alice");
    // An empty name is stored as typed.
    a.type("Canvas/Lobby/NameInput", "");
    a.press("Canvas/Lobby/SaveName");
    // Tells an empty name that was stored from no stored name at all.
    ASSERT_TRUE(a.store().Exists("Name"));
    EXPECT_EQ(a.store().ReadText("Name"), "");
}

TEST_F(LobbyTest, CreateWaitWithTheTextThenJoinFromTheList) {
    enter_lobby({&a, &b});
    a.type("Canvas/Lobby/CreateInput", "duel");
    a.press("Canvas/Lobby/Create");
    ASSERT_TRUE(until([&] { return a.shown("Canvas/Wait"); }));
    EXPECT_TRUE(a.logged("We are connected to the room"));
    // The wait ends as soon as the panel shows; one more frame lets it fill in the room's name.
    frames(1);
    EXPECT_EQ(a.text("Canvas/Wait/Card/RoomName"), "Room: duel") << "the panel names the room to tell the opponent";
    // Half-second steps of game time, from the join on.
    const std::string label = "Canvas/Wait/Card/Text";
    // Thirty frames make one step, so the four reads, about 0.5, 1, 1.5 and 2 s after the join,
    // find two, one, two and three dots. Frames added before this point would move the reads
    // towards the next step.
    frames(30);
    EXPECT_EQ(a.text(label), "Wait for second Player..");
    frames(30);
    EXPECT_EQ(a.text(label), "Wait for second Player.");
    frames(30);
    EXPECT_EQ(a.text(label), "Wait for second Player..");
    frames(30);
    EXPECT_EQ(a.text(label), "Wait for second Player...");

    ASSERT_TRUE(until([&] { return listed(b, "duel") != nullptr; })) << "the room did not reach the other lobby";
    bool b_waited = false;
    listed(b, "duel")->object().get<Button>()->Press();
    ASSERT_TRUE(until([&] {
        // Noted on every pass, because once b is in the match scene a look at its lobby would come
        // too late to find a panel that had shown for a few frames.
        b_waited = b_waited || (b.scene() == "Lobby" && b.shown("Canvas/Wait"));
        return a.scene() == "Game" && b.scene() == "Game";
    }));
    EXPECT_FALSE(b_waited) << "the second player never waits";
    // Actor numbers follow the order of joining: the creator is 1, the player who joined from the
    // list is 2.
    EXPECT_EQ(a.client().local_actor(), 1);
    EXPECT_EQ(b.client().local_actor(), 2);
}

TEST_F(LobbyTest, JoinOrCreateMakesTheRoomThenJoinsIt) {
    enter_lobby({&a, &b});
    a.type("Canvas/Lobby/JoinInput", "arena");
    // The same button serves both players. No room "arena" exists yet, so this press creates it
    // and a waits; b's press finds it and joins, which takes both into the match.
    a.press("Canvas/Lobby/Join");
    ASSERT_TRUE(until([&] { return a.shown("Canvas/Wait"); }));
    EXPECT_EQ(a.client().room_name(), "arena");
    b.type("Canvas/Lobby/JoinInput", "arena");
    b.press("Canvas/Lobby/Join");
    ASSERT_TRUE(until([&] { return a.scene() == "Game" && b.scene() == "Game"; }));
    EXPECT_EQ(b.client().room_name(), "arena");
}

TEST_F(LobbyTest, ARefusedRoomIsExplainedAndThePlayerStaysInTheLobby) {
    enter_lobby({&a, &b});
    a.type("Canvas/Lobby/CreateInput", "duel");
    a.press("Canvas/Lobby/Create");
    ASSERT_TRUE(until([&] { return a.shown("Canvas/Wait"); }));
    b.type("Canvas/Lobby/CreateInput", "duel");
    b.press("Canvas/Lobby/Create");
    ASSERT_TRUE(until([&] { return !b.text("Canvas/Lobby/Refusal").empty(); }));
    EXPECT_EQ(b.text("Canvas/Lobby/Refusal"), "A room of that name exists already.");
    b.type("Canvas/Lobby/CreateInput", "du\x01el");
    b.press("Canvas/Lobby/Create");
    // The refusal of the taken name is still on show, so waiting for any text would end at once.
    // The wait looks for words found only in the new refusal, the one about a name's form.
    ASSERT_TRUE(until([&] { return b.text("Canvas/Lobby/Refusal").find("1 to 32") != std::string::npos; }))
        << b.text("Canvas/Lobby/Refusal");
    EXPECT_EQ(b.scene(), "Lobby");
    EXPECT_TRUE(b.shown("Canvas/Lobby"));
}

class ThreeGames : public TwoGames {
protected:
    // The base class is built before c, so port() can already be used here.
    ThreeGames() : c(port(), 13) {}
    // The base class has only a and b of its own; c must be named here to be among the copies it
    // works with.
    std::vector<Copy*> copies() override { return {&a, &b, &c}; }
    Copy c;
};

TEST_F(ThreeGames, ARoomThatFilledAfterListingIsRefusedAsFull) {
    enter_lobby({&a, &b, &c});
    a.type("Canvas/Lobby/CreateInput", "duel");
    a.press("Canvas/Lobby/Create");
    ASSERT_TRUE(until([&] { return listed(c, "duel") != nullptr; }));
    b.type("Canvas/Lobby/JoinInput", "duel");
    b.press("Canvas/Lobby/Join");
    ASSERT_TRUE(until([&] {
        // The size is checked before element 0 is read. Waiting for a count of 2 makes sure that c
        // already knows the room is full when it tries to join.
        return b.scene() == "Game" && c.client().room_list().size() == 1 && c.client().room_list()[0].player_count == 2;
    }));
    // Listed before it filled, the room stays listed; a tap is refused.
    ASSERT_NE(listed(c, "duel"), nullptr);
    listed(c, "duel")->JoinRoom();
    ASSERT_TRUE(until([&] { return !c.text("Canvas/Lobby/Refusal").empty(); }));
    EXPECT_EQ(c.text("Canvas/Lobby/Refusal"), "That room is full.");
    EXPECT_EQ(c.scene(), "Lobby");
}

TEST_F(LobbyTest, ALostConnectionSaysSoAndLeadsBackToTheMenu) {
    enter_lobby({&a});
    stop_server();
    // The client first has to notice that the server is gone, so this wait gets a limit of 20
    // seconds of its own.
    ASSERT_TRUE(until([&] { return a.shown("Canvas/Lost"); }, 20));
    EXPECT_FALSE(a.shown("Canvas/Lobby"));
    EXPECT_FALSE(a.shown("Canvas/Connecting"));
    EXPECT_FALSE(a.text("Canvas/Lost/Why").empty());
    EXPECT_TRUE(a.logged("Dis from services"));
    a.press("Canvas/Lost/Back");
    // The scene change asked for by the button is complete after one frame.
    frame();
    EXPECT_EQ(a.scene(), "Hauptmenue");
}

TEST_F(LobbyTest, TheMatchWaitsPausedUntilTheSecondPlayerThenRunsASecondLater) {
    enter_lobby({&a, &b});
    a.type("Canvas/Lobby/CreateInput", "duel");
    a.press("Canvas/Lobby/Create");
    ASSERT_TRUE(until([&] { return a.shown("Canvas/Wait"); }));
    // In the usual flow both copies enter the match scene once the second player has joined.
    // Loading it by hand puts a there alone, so that the scene's own waiting is tested.
    a.engine().scenes().load_now("Game");  // in the match scene alone
    frame();
    EXPECT_TRUE(a.shown("Canvas/Wait"));
    EXPECT_EQ(a.engine().time_scale(), 0.0f);
    b.type("Canvas/Lobby/JoinInput", "duel");
    b.press("Canvas/Lobby/Join");
    ASSERT_TRUE(until([&] { return a.client().player_count() == 2; }));
    // At 60 frames a second, 50 frames are about 0.83 s and the 15 below bring it to about 1.08 s,
    // so the two checks stand on either side of the second. Game time is stopped meanwhile, so a
    // delay counted in it would never end.
    frames(50);  // under a second of real time since the arrival
    EXPECT_TRUE(a.shown("Canvas/Wait"));
    EXPECT_EQ(a.engine().time_scale(), 0.0f);
    frames(15);
    EXPECT_FALSE(a.shown("Canvas/Wait"));
    EXPECT_EQ(a.engine().time_scale(), 1.0f);
    EXPECT_EQ(b.scene(), "Game");
    EXPECT_FALSE(b.shown("Canvas/Wait")) << "a device entering with both players present never waits";
}

TEST_F(LobbyTest, EachDeviceBuildsItsOwnSavedFloorsAndShowsItsName) {
    // Etagen counts the floors above the ground floor: 2 gives Tower 1 to Tower 3 and no Tower 4.
    // Copy b has no such key and gets Tower 1 alone.
    a.store().WriteInt("Etagen", 2);
    a.store().WriteInt("Upgrade0", 3);
    a.store().WriteInt("Upgrade2", 7);
    a.store().WriteText("Name", "Alice");
    b.store().WriteText("Name", "Bob");
    enter_match("duel");
    frames(2);
    for (const char* floor : {"Tower 1", "Tower 2", "Tower 3"})
        EXPECT_NE(a.engine().world().find(floor), nullptr) << floor;
    EXPECT_EQ(a.engine().world().find("Tower 4"), nullptr);
    EXPECT_NE(b.engine().world().find("Tower 1"), nullptr);
    EXPECT_EQ(b.engine().world().find("Tower 2"), nullptr) << "no builder data: only the ground floor";
    // Each floor takes the match's damage: its health is the match's, set as the model's.
    GameObject& ground = *a.engine().world().find("Tower 1");
    int healths = 0;
    // The cast also matches types derived from Health, so a total of 1 means that no plain Health
    // is left beside the match's own.
    for (const auto& c : ground.components()) healths += dynamic_cast<Health*>(c.get()) != nullptr;
    EXPECT_EQ(healths, 1);
    // Asking for Health finds the derived component too; the cast gives null if the floor still
    // had the plain one.
    auto* health = dynamic_cast<HealthMultiplayer*>(ground.get<Health>());
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(health->Obj.size(), 6u);
    EXPECT_TRUE(health->Obj[0]) << "the pictures point into the floor's own copy";
    EXPECT_FALSE(health->Gegner);
    // The ground floor sits on the own side: the first player's on the left.
    EXPECT_LT(a.engine().world().find("Tower 1")->position().x, 0);
    EXPECT_GT(b.engine().world().find("Tower 1")->position().x, 0);
    EXPECT_EQ(a.text("Canvas/Player1/Name"), "Alice");
    EXPECT_EQ(b.text("Canvas/Player2/Name"), "Bob");
    // The opponent's plate comes from the room's player list: the first
    // player's nickname; the second gives the service none.
    EXPECT_EQ(b.text("Canvas/Player1/Name"), "Alice");
    EXPECT_EQ(a.text("Canvas/Player2/Name"), "Player");
    EXPECT_TRUE(a.logged("Alice")) << "the first player logs his name on entering";
}

TEST_F(LobbyTest, ALongNameIsCutToTheServicesLimitAsNickname) {
    const std::string name = "Maximilian-Alexander-von-Hohenberg";  // 34 letters
    a.store().WriteText("Name", name);
    enter_match("duel");
    // The first 24 characters are "Maximilian-Alexander-von"; only the nickname sent to the
    // service is cut.
    EXPECT_EQ(a.client().local_nickname(), name.substr(0, 24));
    EXPECT_EQ(a.store().ReadText("Name"), name) << "the stored name stays as typed";
}

TEST_F(LobbyTest, LeavingToTheMenuLeavesTheRoom) {
    enter_match("duel");
    a.press("Canvas/MenuButton");
    // Seen from b, the count falls to 1 only when the service has taken a out of the room, so this
    // checks more than a's change of scene.
    ASSERT_TRUE(until([&] { return b.client().player_count() == 1; }));
    EXPECT_EQ(a.scene(), "Hauptmenue");
    // The menu must run at normal speed, whatever the match had done to game time.
    EXPECT_EQ(a.engine().time_scale(), 1.0f);
}

}  // namespace
}  // namespace korvalin::test
