// Clients of the game's own layer against a real room service on loopback.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "net_test_support.h"
#include "platform/net/wire/protocol_constants.h"

namespace korvalin::net::testing {
namespace {

// Fixture with one real service and any number of clients, all driven from the test's thread.
// Clients make progress only while wait() or poll_all() runs, so a test issues requests first and
// then waits for their effect. The helpers bring a client to a given stage: connected, in the
// lobby, in a room, or raw and past hello.
class Loopback : public ::testing::Test {
protected:
    // Derived fixtures pass their own limits or timeouts here, since the service takes its
    // configuration when it is built.
    explicit Loopback(server::ServerConfig config = test_config()) : server_(config) {}

    TestClient& add_client(ClientSettings settings = {}) {
        // Held by pointer so that the references handed out stay valid when the vector grows;
        // tests keep several clients at once.
        clients_.push_back(std::make_unique<TestClient>(server_.port(), std::move(settings)));
        return *clients_.back();
    }
    RawClient& add_raw() {
        raws_.push_back(std::make_unique<RawClient>(server_.port()));
        return *raws_.back();
    }
    void poll_all() {
        for (auto& c : clients_) c->client.poll();
        for (auto& r : raws_) r->poll();
    }
    // Polls every client and not just the one being waited for, because the condition often
    // depends on what another client sends or receives. Returns false when the time runs out
    // first.
    bool wait(const std::function<bool()>& done) {
        return pump_until([this] { poll_all(); }, done);
    }
    TestClient& connected_client(const std::string& version = "0.1") {
        TestClient& c = add_client();
        c.client.connect(version);
        // A loss ends the wait too, so a client that is turned away comes back at once and the
        // caller has to check which of the two happened. EXPECT is used because ASSERT works only
        // in functions that return void.
        EXPECT_TRUE(wait([&] { return c.reports.connected == 1 || !c.reports.lost.empty(); }));
        return c;
    }
    TestClient& lobby_client() {
        TestClient& c = connected_client();
        c.client.join_lobby();
        // Waits for the first room list as well, so that callers may read room_lists.front()
        // without another wait.
        EXPECT_TRUE(wait([&] { return c.reports.lobby_joined == 1 && !c.reports.room_lists.empty(); }));
        return c;
    }
    // A client in a room: the room's creator when it does not exist yet.
    TestClient& room_client(const std::string& room, RoomOptions options = {}) {
        TestClient& c = connected_client();
        // The first call for a name creates the room and the next one joins it. Since each call
        // waits until its client is inside, the order of the calls fixes the actor numbers: 1,
        // then 2.
        c.client.join_or_create_room(room, options);
        EXPECT_TRUE(wait([&] { return c.client.in_room(); })) << room;
        return c;
    }
    // Takes a raw client just past hello, into neither lobby nor room. Tests use it to send what
    // the game's own client would not, such as a wrong actor number or broken bytes.
    RawClient& raw_in_hello_state() {
        RawClient& r = add_raw();
        EXPECT_TRUE(wait([&] { return r.connected(); }));
        r.send(wire::Hello{"0.1"});
        EXPECT_TRUE(wait([&] { return r.last<wire::Welcome>() != nullptr; }));
        return r;
    }
    // Sends a reliable sentinel from one client and waits until the other has it:
    // anything sent before on the reliable channel has been handled by then.
    void flush_through(TestClient& from, TestClient& to, std::uint8_t code = 250) {
        // Only messages after this position count, so an earlier one with the same code cannot end
        // the wait too soon.
        const std::size_t before = to.reports.messages.size();
        // A failed ASSERT leaves only this helper; the calling test goes on to its next line.
        ASSERT_TRUE(from.client.send_message(code, {}, Delivery::Reliable));
        ASSERT_TRUE(wait([&] {
            return std::any_of(to.reports.messages.begin() + static_cast<std::ptrdiff_t>(before),
                               to.reports.messages.end(), [&](const MatchMessage& m) { return m.code == code; });
        }));
    }

    // Declared first and therefore destroyed last: the clients close while the service is still
    // there.
    LoopbackServer server_;
    std::vector<std::unique_ptr<TestClient>> clients_;
    std::vector<std::unique_ptr<RawClient>> raws_;
};

// Returns the first room of that name, or null if there is none. The pointer leads into the given
// list, so it must not be kept across a poll that may replace the list.
const RoomInfo* find_room(const std::vector<RoomInfo>& list, const std::string& name) {
    for (const auto& r : list)
        if (r.name == name) return &r;
    return nullptr;
}

TEST_F(Loopback, ConnectsToMasterThenJoinsTheDefaultLobby) {
    TestClient& c = lobby_client();
    EXPECT_EQ(c.reports.connected, 1);
    EXPECT_TRUE(c.client.in_lobby());
    EXPECT_TRUE(c.reports.room_lists.front().empty());
    EXPECT_EQ(server_.stats().lobby_members, 1u);
}

TEST_F(Loopback, GameVersionMismatchIsRefusedWithItsReason) {
    TestClient& c = connected_client("0.2");
    // connected_client() already returned because of the loss. Two separate reports follow from
    // one mismatch: a refusal that explains it and the loss that ends the connection.
    ASSERT_TRUE(wait([&] { return !c.reports.lost.empty(); }));
    ASSERT_EQ(c.reports.refusals.size(), 1u);
    EXPECT_EQ(c.reports.refusals[0].operation, Operation::Connect);
    EXPECT_EQ(c.reports.refusals[0].reason, RefusalReason::GameVersionMismatch);
    // The text names the version the service expects, 0.1, and not just the 0.2 the client sent.
    EXPECT_NE(c.reports.refusals[0].text.find("0.1"), std::string::npos);
    EXPECT_EQ(c.reports.lost[0], DisconnectReason::GameVersionMismatch);
    EXPECT_EQ(c.reports.connected, 0);
    EXPECT_EQ(c.client.state(), ClientState::Disconnected);
}

TEST_F(Loopback, SecondPlayerJoinsAndEachSeesTheOther) {
    TestClient& first = connected_client();
    // Set before the room is entered, so the other player gets the name with the player list
    // rather than as a later rename.
    first.client.set_nickname("Kara");
    // The options are, in order, the most players allowed, visible and open. Later tests switch
    // off one flag at a time.
    first.client.create_room("Arena", RoomOptions{2, true, true});
    ASSERT_TRUE(wait([&] { return first.reports.rooms_joined == 1; }));
    EXPECT_EQ(first.client.local_actor(), 1);
    EXPECT_EQ(first.client.player_count(), 1);
    EXPECT_TRUE(first.client.is_master_client());
    EXPECT_EQ(first.client.room_name(), "Arena");
    EXPECT_EQ(first.client.room_options().max_players, 2);

    TestClient& second = connected_client();
    second.client.set_nickname("Ole");
    second.client.join_room("Arena");
    // Both sides are waited for, since the joiner's own report and the news to the first player
    // travel to different clients.
    ASSERT_TRUE(wait([&] { return second.reports.rooms_joined == 1 && first.reports.entered.size() == 1; }));
    EXPECT_EQ(second.client.local_actor(), 2);
    EXPECT_EQ(second.client.player_count(), 2);
    EXPECT_FALSE(second.client.is_master_client());
    EXPECT_EQ(second.client.players(), (std::vector<Player>{{1, "Kara"}, {2, "Ole"}}));
    EXPECT_EQ(first.reports.entered[0], (Player{2, "Ole"}));
    EXPECT_EQ(first.client.player_count(), 2);
    EXPECT_EQ(first.client.local_nickname(), "Kara");

    // A nickname set in the room reaches the other player.
    second.client.set_nickname("Ole der Zweite");
    // The rename is checked twice below, in the report and in the stored player list, because a
    // client could deliver one without updating the other.
    ASSERT_TRUE(wait([&] { return !first.reports.renamed.empty(); }));
    EXPECT_EQ(first.reports.renamed.back(), (Player{2, "Ole der Zweite"}));
    EXPECT_EQ(first.client.players()[1].nickname, "Ole der Zweite");
}

TEST_F(Loopback, JoinOrCreateCreatesFirstThenJoinsThenRefusesWhenFull) {
    TestClient& a = room_client("Treffpunkt");
    TestClient& b = room_client("Treffpunkt");
    EXPECT_EQ(a.client.local_actor(), 1);
    EXPECT_EQ(b.client.local_actor(), 2);
    TestClient& c = connected_client();
    // Default options allow two players. With actors 1 and 2 inside, the third is refused, and
    // join-or-create must not make a second room of that name instead.
    c.client.join_or_create_room("Treffpunkt", RoomOptions{});
    ASSERT_TRUE(wait([&] { return !c.reports.refusals.empty(); }));
    EXPECT_EQ(c.reports.refusals[0].operation, Operation::JoinOrCreateRoom);
    EXPECT_EQ(c.reports.refusals[0].reason, RefusalReason::RoomFull);
    EXPECT_FALSE(c.client.in_room());
    // A refused request does not cost the connection: the client is back where it was and can ask
    // again.
    EXPECT_EQ(c.client.state(), ClientState::ConnectedToMaster);
    EXPECT_EQ(server_.stats().rooms, 1u);
}

TEST_F(Loopback, RefusalsCarryTheirReason) {
    // Two calls fill the room to its default maximum of two, which serves both the "name taken"
    // and the "room full" case.
    room_client("Voll");
    room_client("Voll");
    TestClient& owner = connected_client();
    owner.client.create_room("Zu", RoomOptions{2, true, false});
    ASSERT_TRUE(wait([&] { return owner.client.in_room(); }));

    struct Case {
        const char* what;
        std::function<void(RoomClient&)> act;
        Operation operation;
        RefusalReason reason;
    };
    // The cases run one after another on a single client, so each must leave it connected and
    // outside a room for the next. Lengths sit one past their limit: 33 characters for a room name
    // that may have 32, and 25 for a nickname that may have 24. The text that is not UTF-8 is a
    // lead byte without its continuation byte.
    const std::vector<Case> cases{
        {"name taken", [](RoomClient& c) { c.create_room("Voll", {}); }, Operation::CreateRoom,
         RefusalReason::RoomNameTaken},
        {"room full", [](RoomClient& c) { c.join_room("Voll"); }, Operation::JoinRoom, RefusalReason::RoomFull},
        {"room missing", [](RoomClient& c) { c.join_room("Nirgends"); }, Operation::JoinRoom,
         RefusalReason::RoomMissing},
        {"room closed", [](RoomClient& c) { c.join_room("Zu"); }, Operation::JoinRoom, RefusalReason::RoomClosed},
        {"name too long", [](RoomClient& c) { c.create_room(std::string(33, 'x'), {}); }, Operation::CreateRoom,
         RefusalReason::InvalidRoomName},
        {"empty name", [](RoomClient& c) { c.join_or_create_room("", {}); }, Operation::JoinOrCreateRoom,
         RefusalReason::InvalidRoomName},
        {"control character", [](RoomClient& c) { c.create_room("a\tb", {}); }, Operation::CreateRoom,
         RefusalReason::InvalidRoomName},
        {"not UTF-8", [](RoomClient& c) { c.join_room("\xC3("); }, Operation::JoinRoom, RefusalReason::InvalidRoomName},
        {"too many players",
         [](RoomClient& c) {
             c.create_room("Gross", RoomOptions{300, true, true});
         },
         Operation::CreateRoom, RefusalReason::InvalidRoomOptions},
        {"nickname too long", [](RoomClient& c) { c.set_nickname(std::string(25, 'n')); }, Operation::SetNickname,
         RefusalReason::InvalidNickname},
        {"leave without a room", [](RoomClient& c) { c.leave_room(); }, Operation::LeaveRoom,
         RefusalReason::WrongState},
    };
    TestClient& c = connected_client();
    for (const auto& test : cases) {
        // The refusals pile up over the cases, so the wait looks for one more than before and
        // back() is then this case's own.
        const std::size_t before = c.reports.refusals.size();
        test.act(c.client);
        ASSERT_TRUE(wait([&] { return c.reports.refusals.size() > before; })) << test.what;
        const Refusal& r = c.reports.refusals.back();
        EXPECT_EQ(r.operation, test.operation) << test.what;
        EXPECT_EQ(r.reason, test.reason) << test.what << ": " << r.text;
        EXPECT_FALSE(r.text.empty()) << test.what;
        EXPECT_FALSE(c.client.in_room()) << test.what;
    }
    // A name of 32 characters, multibyte ones among them, is fine.
    std::string longest;
    // clang-format off
    for (int i = 0; i < 16; ++i) longest += "\xC3\xBC" "a";
    // clang-format on
    c.client.create_room(longest, {});
    // Sixteen rounds of a two-byte and a one-byte letter give 32 characters in 48 bytes. A limit
    // counted in bytes would refuse the name.
    ASSERT_TRUE(wait([&] { return c.client.in_room(); }));
    EXPECT_EQ(c.client.room_name(), longest);
}

// Repeats a whole string, because std::string's count constructor repeats a single char and these
// letters take several bytes.
std::string repeated(const std::string& letter, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += letter;
    return out;
}

TEST_F(Loopback, TheServiceCountsNameLengthsInCharacters) {
    const std::string castle_a = "\xF0\x9D\x94\xB8";  // U+1D538, four bytes
    const std::string word = "\xE8\xAA\x9E";          // U+8A9E, three bytes
    TestClient& c = connected_client();
    // 33 four-byte letters: 132 bytes, which the client sends; the service says no.
    c.client.create_room(repeated(castle_a, 33), {});
    ASSERT_TRUE(wait([&] { return !c.reports.refusals.empty(); }));
    EXPECT_EQ(c.reports.refusals[0].reason, RefusalReason::InvalidRoomName);
    // The number in the text shows what was counted: 33 characters, not 132 bytes.
    EXPECT_NE(c.reports.refusals[0].text.find("33 characters"), std::string::npos) << c.reports.refusals[0].text;
    EXPECT_FALSE(c.client.in_room());
    // 32 of them (128 bytes) make a room another player finds by that name.
    const std::string name = repeated(castle_a, 32);
    c.client.create_room(name, {});
    ASSERT_TRUE(wait([&] { return c.client.in_room(); }));
    EXPECT_EQ(c.client.room_name(), name);

    // Nicknames: the game's layer refuses 25 characters itself, so a raw
    // client checks the service's own rule.
    RawClient& raw = raw_in_hello_state();
    // One letter over the limit of 24, at three bytes each 75 bytes in all.
    raw.send(wire::SetNickname{repeated(word, 25)});
    ASSERT_TRUE(wait([&] { return raw.last<wire::Refused>() != nullptr; }));
    EXPECT_EQ(raw.last<wire::Refused>()->operation, Operation::SetNickname);
    EXPECT_EQ(raw.last<wire::Refused>()->reason, RefusalReason::InvalidNickname);
    // No reply is awaited for an accepted nickname. The join follows at once, and the proof that
    // the name was taken is that the room's first player sees it on entry.
    raw.send(wire::SetNickname{repeated(word, 24)});
    raw.send(wire::JoinRoom{name});
    ASSERT_TRUE(wait([&] { return raw.last<wire::RoomJoined>() != nullptr && c.reports.entered.size() == 1; }));
    EXPECT_EQ(c.reports.entered[0], (Player{2, repeated(word, 24)}));
    // Counts over everything received: the name of 25 letters was refused, while the one of 24 and
    // the join were not.
    std::size_t refusals = 0;
    for (const auto& m : raw.received) refusals += std::holds_alternative<wire::Refused>(m) ? 1 : 0;
    EXPECT_EQ(refusals, 1u);
}

TEST_F(Loopback, LobbyMembersSeeTheRoomListChange) {
    // Enters the lobby before any room exists, so what it sees later must come from updated lists.
    TestClient& watcher = lobby_client();
    TestClient& a = room_client("Offen");
    ASSERT_TRUE(wait([&] {
        const auto* r = find_room(watcher.client.room_list(), "Offen");
        return r && r->player_count == 1;
    }));
    EXPECT_EQ(*find_room(watcher.client.room_list(), "Offen"), (RoomInfo{"Offen", true, true, 1, 2}));

    // Full and hidden rooms are in the service's list with what a listing
    // needs to leave them out: the count at its maximum, the visible flag off.
    TestClient& b = room_client("Offen");
    TestClient& hidden = room_client("Versteckt", RoomOptions{2, false, true});
    // The two changes may arrive in different lists, so the wait goes on until one list shows
    // both.
    ASSERT_TRUE(wait([&] {
        const auto* full = find_room(watcher.client.room_list(), "Offen");
        const auto* secret = find_room(watcher.client.room_list(), "Versteckt");
        return full && full->player_count == 2 && secret;
    }));
    EXPECT_EQ(find_room(watcher.client.room_list(), "Offen")->max_players, 2);
    EXPECT_FALSE(find_room(watcher.client.room_list(), "Versteckt")->visible);
    EXPECT_EQ(watcher.client.room_list().front().name, "Offen");  // order of creation

    // Rooms with nobody left leave the list.
    a.client.leave_room();
    // One player leaves the room and the other drops the connection; both ways must empty it. The
    // hidden room has to go as well before the list is empty.
    b.client.disconnect();
    hidden.client.leave_room();
    ASSERT_TRUE(wait([&] { return watcher.client.room_list().empty(); }));
    EXPECT_EQ(server_.stats().rooms, 0u);
    // A player in a room is not sent lists: it left the lobby.
    EXPECT_TRUE(a.reports.room_lists.empty());
}

// Lifts the limits on room creation and messages far out of reach, so that the list interval is
// the only brake left in the test.
server::ServerConfig busy_lobby() {
    auto config = test_config();
    config.room_list_interval_ms = 100;  // the service's default
    config.limits.rooms_per_minute = 1e6;
    config.limits.messages_per_second = 1e6;
    config.limits.message_burst = 1e6;
    return config;
}

class LoopbackBusyLobby : public Loopback {
protected:
    LoopbackBusyLobby() : Loopback(busy_lobby()) {}
};

TEST_F(LoopbackBusyLobby, AMemberGetsAtMostTenListsASecondHoweverBusy) {
    // Taken before the watcher joins the lobby, so the measured time is never shorter than the
    // span in which lists were sent and the upper bound holds on a slow machine too.
    const auto start = std::chrono::steady_clock::now();
    TestClient& watcher = lobby_client();
    TestClient& churn = connected_client();
    // Rooms come and go as fast as the churning client can make them.
    int rooms_made = 0;
    const auto churn_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < churn_until) {
        churn.client.create_room("Wirbel" + std::to_string(rooms_made), {});
        ASSERT_TRUE(wait([&] { return churn.client.in_room(); }));
        churn.client.leave_room();
        // Being out of the room is not enough: a create_room sent before the client is back on the
        // master would be refused.
        ASSERT_TRUE(wait([&] { return !churn.client.in_room() && churn.client.is_connected_to_master(); }));
        ++rooms_made;
    }
    // The last change reaches the watcher too.
    ASSERT_TRUE(wait([&] { return !watcher.reports.room_lists.empty() && watcher.reports.room_lists.back().empty(); }));
    // Read after the last list has arrived, so all lists counted lie inside the span. The division
    // rounds down: 1650 ms allow 1 + 16 = 17 lists.
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // Lists leave the service at least 100 ms apart, and all of them went out
    // between the watcher's join and now: n lists need (n - 1) * 100 ms.
    const auto lists = static_cast<long long>(watcher.reports.room_lists.size());
    // Over fifty rooms, each one appearing and vanishing, are more than a hundred changes in about
    // 1.5 seconds. That is far more than the lists allowed, so changes must have been merged.
    EXPECT_GT(rooms_made, 50);
    EXPECT_LE(lists, 1 + elapsed / 100) << rooms_made << " rooms in " << elapsed << " ms";
    EXPECT_GE(lists, 5);  // and the lists did follow the churn
}

TEST_F(Loopback, MatchMessagesTravelBothWaysReliableAndNot) {
    TestClient& a = room_client("Duell");
    TestClient& b = room_client("Duell");
    const std::vector<std::uint8_t> shot{1, 2, 3, 4};
    ASSERT_TRUE(a.client.send_message(10, shot, Delivery::Reliable));
    ASSERT_TRUE(b.client.send_message(11, shot, Delivery::Reliable));
    ASSERT_TRUE(wait([&] { return a.reports.messages.size() == 1 && b.reports.messages.size() == 1; }));
    EXPECT_EQ(b.reports.messages[0].sender, 1);
    EXPECT_EQ(b.reports.messages[0].code, 10);
    EXPECT_EQ(b.reports.messages[0].payload, shot);
    EXPECT_EQ(a.reports.messages[0].sender, 2);
    EXPECT_EQ(a.reports.messages[0].code, 11);

    // Unreliable messages arrive on loopback too; send until one does.
    ASSERT_TRUE(wait([&] {
        a.client.send_message(12, shot, Delivery::Unreliable);
        return std::any_of(b.reports.messages.begin(), b.reports.messages.end(),
                           [](const MatchMessage& m) { return m.code == 12 && m.delivery == Delivery::Unreliable; });
    }));
    // The sender does not hear itself.
    EXPECT_TRUE(std::none_of(a.reports.messages.begin(), a.reports.messages.end(),
                             [](const MatchMessage& m) { return m.code == 10 || m.code == 12; }));
    // One byte over the maximum. The client says no itself and returns false, so nothing has to be
    // awaited.
    EXPECT_FALSE(a.client.send_message(1, std::vector<std::uint8_t>(kMaxMatchPayloadBytes + 1), Delivery::Reliable));
    // Codes 10 and 11 and at least one unreliable 12 make three. The exact number is open, because
    // the 12 is sent again on each round of the wait.
    EXPECT_GE(server_.stats().messages_relayed, 3u);
}

TEST_F(Loopback, OnlyTheOwnerSpeaksForAnObject) {
    TestClient& a = room_client("Besitz");
    TestClient& b = room_client("Besitz");
    const ObjectId tower = a.client.instantiate("Tower", std::vector<std::uint8_t>{3});
    ASSERT_NE(tower, 0u);
    // Checked before any poll: the id and the ownership hold on the creating client at once,
    // without waiting for the service.
    EXPECT_TRUE(a.client.is_mine(tower));
    ASSERT_TRUE(wait([&] { return b.reports.instantiated.size() == 1; }));
    EXPECT_EQ(b.reports.instantiated[0].id, tower);
    EXPECT_EQ(b.reports.instantiated[0].owner, 1);
    EXPECT_EQ(b.reports.instantiated[0].template_name, "Tower");
    EXPECT_FALSE(b.client.is_mine(tower));
    EXPECT_EQ(b.client.owner_of(tower), 1);

    // The wrong sender's messages about the object are dropped and counted.
    constexpr ObjectId kSceneFloor = 4;  // a scene object: the master client's
    // Nobody instantiated this object. It belongs to a because a created the room and is its
    // master client.
    EXPECT_TRUE(a.client.is_mine(kSceneFloor));
    EXPECT_FALSE(b.client.is_mine(kSceneFloor));
    // The client lets both messages go although b owns neither object; it is the service that
    // drops them, as its counter shows below.
    b.client.send_message(20, {}, Delivery::Reliable, tower);
    b.client.send_message(21, {}, Delivery::Reliable, kSceneFloor);
    // The sentinel leaves after codes 20 and 21 on the same channel. Once it has arrived, their
    // absence means they were dropped and are not merely late.
    flush_through(b, a);
    EXPECT_TRUE(std::none_of(a.reports.messages.begin(), a.reports.messages.end(),
                             [](const MatchMessage& m) { return m.code == 20 || m.code == 21; }));
    EXPECT_EQ(server_.stats().dropped_not_owner, 2u);

    // The owner's pass, and a scene object handed over changes its speaker.
    a.client.send_message(22, {}, Delivery::Reliable, tower);
    a.client.transfer_ownership(kSceneFloor, 2);
    // Both clients must have taken in the transfer before b speaks, or the service could still
    // count b as the wrong sender.
    ASSERT_TRUE(wait([&] { return b.client.is_mine(kSceneFloor) && !a.client.is_mine(kSceneFloor); }));
    b.client.send_message(23, {}, Delivery::Reliable, kSceneFloor);
    // For a, the two messages are the sentinel from flush_through() and code 23. For b, the one
    // message is code 22.
    ASSERT_TRUE(wait([&] { return a.reports.messages.size() >= 2 && !b.reports.messages.empty(); }));
    EXPECT_EQ(b.reports.messages.back().code, 22);
    EXPECT_EQ(a.reports.messages.back().code, 23);
    EXPECT_EQ(a.reports.messages.back().object, kSceneFloor);

    a.client.destroy_object(tower);
    ASSERT_TRUE(wait([&] { return b.reports.destroyed.size() == 1; }));
    // An object that no longer exists has owner 0, a number no player holds.
    EXPECT_EQ(b.client.owner_of(tower), 0);
}

TEST_F(Loopback, NobodyActsForAnotherActor) {
    TestClient& a = room_client("Maske");
    // The game's client offers no way to name another sender in send_message(), so the false claim
    // has to be written by a raw client.
    RawClient& raw = raw_in_hello_state();
    raw.send(wire::JoinRoom{"Maske"});
    ASSERT_TRUE(wait([&] { return raw.last<wire::RoomJoined>() != nullptr && a.client.player_count() == 2; }));
    // The raw client is actor 2 and claims to be actor 1, then is honest.
    raw.send(wire::Match{1, 0, 0, 30, {}});
    raw.send(wire::Match{2, 0, 0, 31, {}});
    ASSERT_TRUE(wait([&] { return !a.reports.messages.empty(); }));
    // Code 31 was sent second over the same path. When it is here, code 30 can no longer be on its
    // way, so a single message proves the drop.
    ASSERT_EQ(a.reports.messages.size(), 1u);
    EXPECT_EQ(a.reports.messages[0].code, 31);
    EXPECT_EQ(a.reports.messages[0].sender, 2);
    EXPECT_EQ(server_.stats().dropped_foreign_actor, 1u);
}

TEST_F(Loopback, MasterLoadsTheSceneForTheRoom) {
    TestClient& a = room_client("Szene");
    TestClient& b = room_client("Szene");
    // The second to enter is not the master client, so it is refused with NotPermitted and stays
    // in the room for the rest of the test.
    b.client.load_scene_for_room("Game");
    ASSERT_TRUE(wait([&] { return !b.reports.refusals.empty(); }));
    EXPECT_EQ(b.reports.refusals[0].reason, RefusalReason::NotPermitted);
    a.client.load_scene_for_room("Game");
    ASSERT_TRUE(wait([&] { return !b.reports.scene_loads.empty(); }));
    // The pair holds the scene's name and the actor who asked for it, here the master with number
    // 1.
    EXPECT_EQ(b.reports.scene_loads[0], (std::pair<std::string, int>{"Game", 1}));
    EXPECT_EQ(b.client.room_scene(), "Game");
    // The master asked for the scene itself and gets no report about it; only the others are told.
    EXPECT_TRUE(a.reports.scene_loads.empty());
}

TEST_F(Loopback, TheOtherPlayerSeesADisconnectAndBecomesMaster) {
    TestClient& a = room_client("Abschied");
    TestClient& b = room_client("Abschied");
    a.client.disconnect();
    // The leaver was actor 1 and master. The one who stays keeps number 2 and takes over the
    // master's role without asking for it.
    ASSERT_TRUE(wait([&] { return b.reports.left.size() == 1; }));
    EXPECT_EQ(b.reports.left[0].actor, 1);
    EXPECT_EQ(b.client.player_count(), 1);
    ASSERT_EQ(b.reports.master_switches.size(), 1u);
    EXPECT_EQ(b.reports.master_switches[0], 2);
    EXPECT_TRUE(b.client.is_master_client());
    // The client that disconnects on its own wish also gets a report of the loss, with a reason
    // that tells it apart from a failure.
    ASSERT_EQ(a.reports.lost.size(), 1u);
    EXPECT_EQ(a.reports.lost[0], DisconnectReason::ClientLeft);
    EXPECT_EQ(a.client.state(), ClientState::Disconnected);
    EXPECT_EQ(a.client.local_actor(), 0);
}

TEST_F(Loopback, ReconnectingAtOnceStartsAfresh) {
    TestClient& a = room_client("Wieder");
    a.client.disconnect();
    a.client.connect("0.1");  // before any poll reports the loss
    // The counter still holds the first connection made by room_client(), so the new one brings it
    // to 2.
    ASSERT_TRUE(wait([&] { return a.reports.connected == 2; }));
    EXPECT_TRUE(a.reports.lost.empty());  // the old connection's loss was overtaken
    EXPECT_FALSE(a.client.in_room());
    EXPECT_EQ(a.client.local_actor(), 0);
    a.client.join_room("Wieder");  // the room went with its only player
    ASSERT_TRUE(wait([&] { return !a.reports.refusals.empty(); }));
    EXPECT_EQ(a.reports.refusals[0].reason, RefusalReason::RoomMissing);
    a.client.create_room("Wieder", {});
    ASSERT_TRUE(wait([&] { return a.client.in_room(); }));
    // A new room numbers its players from 1 again; nothing carries over from the earlier room of
    // the same name.
    EXPECT_EQ(a.client.local_actor(), 1);
}

TEST_F(Loopback, MalformedPacketsCostOnlyTheirSenderTheConnection) {
    // Puts a correct header before the body: version, type and the body's length with the low byte
    // first. For 4000 bytes the length is written as A0 0F. Cases built with it have a sound
    // length, so what is wrong lies in the version, type, body or channel; the cases that break
    // the header spell out their bytes.
    auto packet = [](std::uint8_t version, std::uint8_t type, std::vector<std::uint8_t> body) {
        const std::uint8_t header[] = {version, type, static_cast<std::uint8_t>(body.size() & 0xFF),
                                       static_cast<std::uint8_t>(body.size() >> 8)};
        body.insert(body.begin(), std::begin(header), std::end(header));
        return body;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::uint8_t channel;
        DisconnectReason reason;
    };
    // Among the written-out cases, one header announces 0xFFFF bytes where three follow, and
    // another announces 9 where two follow. The string case claims 200 characters and brings one.
    const std::vector<Case> cases{
        {"zero length", {}, 0, DisconnectReason::MalformedPacket},
        {"too short", {1, 2}, 0, DisconnectReason::MalformedPacket},
        {"header length past the end", {1, 0x08, 0xFF, 0xFF, 2, 'a', 'b'}, 0, DisconnectReason::MalformedPacket},
        {"object data past the end", packet(1, 0x0B, {1, 0, 0x10, 0, 1, 'T', 0x2C, 0x01, 9, 9}), 0,
         DisconnectReason::MalformedPacket},
        {"another protocol version", packet(7, 0x02, {}), 0, DisconnectReason::ProtocolVersionMismatch},
        {"length mismatch", {1, 0x05, 9, 0, 1, 'a'}, 0, DisconnectReason::MalformedPacket},
        {"unknown type", packet(1, 0x7E, {}), 0, DisconnectReason::UnknownMessage},
        {"oversized", packet(1, 0x10, std::vector<std::uint8_t>(4000, 1)), 0, DisconnectReason::OversizedPacket},
        {"string past the end", packet(1, 0x05, {200, 'a'}), 0, DisconnectReason::MalformedPacket},
        {"trailing bytes", packet(1, 0x09, {0}), 0, DisconnectReason::MalformedPacket},
        {"control on the unreliable channel", packet(1, 0x02, {}), 1, DisconnectReason::ProtocolViolation},
    };
    // Sits in a room during all the cases and is polled by each wait, so harm done to others by a
    // bad packet would show here.
    TestClient& bystander = room_client("Ruhig");
    for (const auto& c : cases) {
        // A fresh connection for each case, because each one ends with the service closing it.
        RawClient& raw = raw_in_hello_state();
        raw.send_bytes(c.bytes, c.channel);
        ASSERT_TRUE(wait([&] { return raw.disconnected(); })) << c.what;
        EXPECT_EQ(raw.reason(), c.reason) << c.what;
    }
    // A packet before hello.
    RawClient& early = add_raw();
    ASSERT_TRUE(wait([&] { return early.connected(); }));
    early.send(wire::JoinLobby{});
    ASSERT_TRUE(wait([&] { return early.disconnected(); }));
    EXPECT_EQ(early.reason(), DisconnectReason::ProtocolViolation);

    const auto stats = server_.stats();
    // Seven of the cases above expect MalformedPacket. The two protocol violations are the control
    // message on the unreliable channel and the packet before hello.
    EXPECT_EQ(stats.disconnected_malformed, 7u);
    EXPECT_EQ(stats.disconnected_oversized, 1u);
    EXPECT_EQ(stats.disconnected_unknown_message, 1u);
    EXPECT_EQ(stats.disconnected_version_mismatch, 1u);
    EXPECT_EQ(stats.disconnected_protocol_violation, 2u);
    EXPECT_TRUE(server_.logged("malformed packet"));
    // The service carries on for everybody else.
    TestClient& later = room_client("Ruhig");
    // Number 2 shows that the bystander still holds place 1 in the same room; a newly made room
    // would give 1.
    EXPECT_EQ(later.client.local_actor(), 2);
    EXPECT_TRUE(wait([&] { return bystander.client.player_count() == 2; }));
}

// A stand-in for a broken or hostile service: an ENet host on a free
// loopback port that sends whatever the test tells it to its one client.
class FakeService {
public:
    FakeService() {
        ensure_enet_initialized();
        auto address = resolve_address("127.0.0.1", 0);
        // A single peer slot, as peer_ has room for one client only.
        host_.reset(enet_host_create(&*address, 1, kChannelCount, 0, 0));
        // Thrown because ASSERT cannot be used in a constructor; gtest reports the exception as a
        // failure of the test.
        if (!host_) throw std::runtime_error("fake service did not start");
        ENetAddress bound{};
        enet_socket_get_address(host_->socket, &bound);
        port_ = bound.port;
    }
    std::uint16_t port() const { return port_; }
    // Null until poll() has seen the client connect. send() uses it unchecked, so tests wait for
    // it first.
    ENetPeer* peer() const { return peer_; }
    void poll() {
        ENetEvent event;
        // A timeout of 0 takes only what is already there and does not block, so service and
        // client can take turns on one thread.
        while (enet_host_service(host_.get(), &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) peer_ = event.peer;
            // A received packet belongs to the receiver and must be destroyed, even though its
            // content is ignored here.
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        }
    }
    void send(const std::vector<std::uint8_t>& bytes, std::uint8_t channel, enet_uint32 flags) {
        // ENet copies the bytes into the packet, so the caller's vector may be a temporary.
        enet_peer_send(peer_, channel, enet_packet_create(bytes.data(), bytes.size(), flags));
        enet_host_flush(host_.get());
    }

private:
    std::unique_ptr<ENetHost, decltype(&enet_host_destroy)> host_{nullptr, &enet_host_destroy};
    ENetPeer* peer_ = nullptr;  // belongs to host_
    std::uint16_t port_ = 0;
};

TEST(LoopbackFakeService, TheClientDoesNotReassembleWhatNoServicePacketCanBe) {
    FakeService service;
    TestClient client(service.port());
    auto poll = [&] {
        service.poll();
        client.client.poll();
    };
    client.client.connect("0.1");
    ASSERT_TRUE(pump_until(poll, [&] { return service.peer() != nullptr; }));
    service.send(wire::encode(wire::ServerMessage{wire::Welcome{1}}), kReliableChannel, ENET_PACKET_FLAG_RELIABLE);
    ASSERT_TRUE(pump_until(poll, [&] { return client.reports.connected == 1; }));
    // Packets of 200 KB, three times what a 16-bit length allows, in
    // unreliable fragments. Had the client reassembled one, it would have
    // dropped the connection over a packet that does not decode.
    for (int i = 0; i < 3; ++i) {
        service.send(std::vector<std::uint8_t>(200 * 1024, 0x10), kUnreliableChannel,
                     ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT);
        // The condition is never true, so this simply polls both sides for 100 ms and gives the
        // fragments time to travel.
        pump_until(
            poll, [] { return false; }, std::chrono::milliseconds(100));
    }
    // Here running out of time is the success: half a second passes without a loss being reported.
    EXPECT_FALSE(pump_until(
        poll, [&] { return !client.reports.lost.empty(); }, std::chrono::milliseconds(500)));
    EXPECT_TRUE(client.client.is_connected_to_master());

    // The biggest packet a service can send still arrives: a room list whose
    // body is one byte short of what the 16-bit length holds.
    wire::RoomList list;
    // 254 rooms at 258 bytes each, names of 254 bytes included, make 65532. With 2 more bytes the
    // body comes to 65534, one below the 65535 that 16 bits can hold.
    for (int i = 0; i < 254; ++i)
        list.rooms.push_back({std::string(254, static_cast<char>('a' + i % 26)), true, true, 1, 2});
    const auto big_list = wire::encode(wire::ServerMessage{list});
    // Guards the premise: should the encoding change, the test stops here and does not quietly go
    // on with a smaller packet.
    ASSERT_EQ(big_list.size(), kMaxServerPacketBytes - 1);
    client.client.join_lobby();
    service.send(wire::encode(wire::ServerMessage{wire::LobbyJoined{}}), kReliableChannel, ENET_PACKET_FLAG_RELIABLE);
    service.send(big_list, kReliableChannel, ENET_PACKET_FLAG_RELIABLE);
    ASSERT_TRUE(pump_until(poll, [&] { return !client.reports.room_lists.empty(); }));
    EXPECT_EQ(client.reports.room_lists[0].size(), 254u);
    EXPECT_TRUE(client.reports.lost.empty());
}

// Limits small enough to reach in a test: 40 messages at once, refilled at 20 a second, 60
// throttled ones tolerated before the connection is cut, and two new rooms a minute.
server::ServerConfig tight_limits() {
    auto config = test_config();
    config.limits.messages_per_second = 20;
    config.limits.message_burst = 40;
    config.limits.throttle_tolerance = 60;
    config.limits.rooms_per_minute = 2;
    return config;
}

class LoopbackLimits : public Loopback {
protected:
    LoopbackLimits() : Loopback(tight_limits()) {}
};

TEST_F(LoopbackLimits, AFloodIsThrottledThenDisconnected) {
    TestClient& victim = room_client("Flut");
    TestClient& flooder = room_client("Flut");
    // Sent in one go, much faster than the refill. About 40 pass and some 60 are throttled and
    // tolerated, so 200 are plenty to get the sender disconnected.
    for (int i = 0; i < 200; ++i) flooder.client.send_message(1, std::vector<std::uint8_t>(8, 0), Delivery::Reliable);
    ASSERT_TRUE(wait([&] { return !flooder.reports.lost.empty(); }));
    EXPECT_EQ(flooder.reports.lost[0], DisconnectReason::RateLimited);
    ASSERT_FALSE(flooder.reports.refusals.empty());
    // The first refusal already names the rate limit, so the sender is warned before it is cut
    // off.
    EXPECT_EQ(flooder.reports.refusals[0].reason, RefusalReason::RateLimited);
    // Once the victim has seen the flooder leave, no more of its messages can arrive and the count
    // below is final.
    ASSERT_TRUE(wait([&] { return victim.reports.left.size() == 1; }));
    // The burst got through, the rest did not.
    EXPECT_LE(victim.reports.messages.size(), 45u);
    // The bounds lie around the burst of 40. The five extra allowed above it correspond to a
    // quarter second of refill at 20 a second.
    EXPECT_GE(victim.reports.messages.size(), 30u);
    const auto stats = server_.stats();
    EXPECT_EQ(stats.disconnected_rate_limited, 1u);
    EXPECT_GT(stats.throttled_messages, 60u);
}

TEST_F(LoopbackLimits, RoomCreationIsLimitedPerMinute) {
    TestClient& c = connected_client();
    // Uses up the two creations of this minute. Each room is left again, so the refusal that
    // follows is about rooms created and not about rooms that exist.
    for (int i = 0; i < 2; ++i) {
        c.client.create_room("R" + std::to_string(i), {});
        ASSERT_TRUE(wait([&] { return c.client.in_room(); }));
        c.client.leave_room();
        ASSERT_TRUE(wait([&] { return !c.client.in_room(); }));
    }
    c.client.create_room("R2", {});
    ASSERT_TRUE(wait([&] { return !c.reports.refusals.empty(); }));
    EXPECT_EQ(c.reports.refusals[0].reason, RefusalReason::RateLimited);
    EXPECT_EQ(c.reports.refusals[0].operation, Operation::CreateRoom);
    // Joining an existing room is not creating one.
    TestClient& host = room_client("Host");
    // The refused creation left this client connected and outside a room, and its used-up share
    // does not stand in the way of a join.
    c.client.join_room("Host");
    ASSERT_TRUE(wait([&] { return c.client.in_room() && host.client.player_count() == 2; }));
    EXPECT_EQ(c.client.local_actor(), 2);
}

// Cut down so that the test can sit both limits out. The two differ, and each has its own reason
// for the disconnect, so they cannot be mixed up.
server::ServerConfig short_timeouts() {
    auto config = test_config();
    config.handshake_timeout_ms = 300;
    config.idle_timeout_ms = 600;
    return config;
}

class LoopbackTimeouts : public Loopback {
protected:
    LoopbackTimeouts() : Loopback(short_timeouts()) {}
};

TEST_F(LoopbackTimeouts, HalfOpenAndIdleConnectionsAreDropped) {
    RawClient& mute = add_raw();  // connects, never says hello
    ClientSettings quiet;
    // A minute between pings is far beyond the idle limit of 600 ms, so this client says hello and
    // then falls silent.
    quiet.keepalive_interval_ms = 60000;
    TestClient& idle = add_client(quiet);
    idle.client.connect("0.1");
    ClientSettings chatty;
    // About six pings fit into one idle period, so a few late ones on a busy machine do no harm.
    chatty.keepalive_interval_ms = 100;
    TestClient& alive = add_client(chatty);
    alive.client.connect("0.1");
    ASSERT_TRUE(wait([&] { return mute.disconnected() && !idle.reports.lost.empty(); }));
    EXPECT_EQ(mute.reason(), DisconnectReason::HandshakeTimeout);
    EXPECT_EQ(idle.reports.lost[0], DisconnectReason::IdleTimeout);
    // The client that pings stays, well past the idle limit.
    pump_until([&] { poll_all(); }, [] { return false; }, std::chrono::milliseconds(900));
    // By now this client has lived through the idle client's 600 ms and a further 900 ms, more
    // than twice the limit.
    EXPECT_TRUE(alive.reports.lost.empty());
    EXPECT_TRUE(alive.client.is_connected_to_master());
}

}  // namespace
}  // namespace korvalin::net::testing
