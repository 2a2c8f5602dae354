// The service's logic with a recording transport and a clock the test
// moves: room list coalescing, actor numbers, ownership, limits, timeouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/net/wire/codec.h"
#include "platform/net/wire/names.h"
#include "platform/net/wire/protocol_constants.h"
#include "server/client_limits.h"
#include "server/room_server.h"

namespace korvalin::server {
namespace {

using net::DisconnectReason;
using net::RefusalReason;

// Feeds encoded client messages straight into a RoomServer, without sockets or threads, and checks
// what it hands to this outbox, which decodes each packet and stamps it with the test's time.
// Replies are recorded by the time on_receive returns, while timeouts, delayed lists and retries
// for held newcomers come from tick, so tests move the clock in small steps and tick at each. Two
// fixtures share this pattern, one for a plain server and one for a front with a scripted
// placement callback. The last tests call the token bucket and client limits directly with
// explicit times.
class RecordingOutbox final : public Outbox {
public:
    // Keeps a reference, not a copy, so that each record gets the time the test has moved to. The
    // clock variable therefore has to outlive the outbox.
    explicit RecordingOutbox(const TimeMs& clock) : clock_(clock) {}
    struct Sent {
        PeerId peer;
        Delivery delivery;
        wire::ServerMessage message;
        TimeMs at;
    };
    // A packet that the codec cannot read back fails the test right here. ASSERT_TRUE also returns
    // from the function, so the missing message is not dereferenced.
    void send(PeerId peer, Delivery delivery, std::span<const std::uint8_t> packet) override {
        auto decoded = wire::decode_server(packet);
        ASSERT_TRUE(decoded) << decoded.error.detail;
        sent.push_back({peer, delivery, *decoded.message, clock_});
    }
    // Split into one record per peer, so a test can ask what a peer got without caring whether it
    // was sent singly or to many.
    void send_to_many(std::span<const PeerId> peers, Delivery delivery, std::span<const std::uint8_t> packet) override {
        for (PeerId p : peers) send(p, delivery, packet);
    }
    // Only notes the reason, and a second call for the same peer replaces the first. The server is
    // not told that the connection has ended, so it lingers as closing, which the reset check in
    // the timeout test depends on.
    void disconnect(PeerId peer, DisconnectReason reason, bool) override { closed[peer] = reason; }
    void reset(PeerId peer) override { resets.push_back(peer); }

    // Returns copies in sending order, so a result stays unchanged while the server sends more. It
    // is empty if nothing matched, so callers using back() rely on at least one such message.
    template <class T>
    std::vector<T> to(PeerId peer) const {
        std::vector<T> out;
        for (const auto& s : sent)
            if (s.peer == peer)
                if (const T* m = std::get_if<T>(&s.message)) out.push_back(*m);
        return out;
    }
    // When each message of one kind went to the peer.
    template <class T>
    std::vector<TimeMs> times_to(PeerId peer) const {
        std::vector<TimeMs> out;
        for (const auto& s : sent)
            if (s.peer == peer && std::holds_alternative<T>(s.message)) out.push_back(s.at);
        return out;
    }

    std::vector<Sent> sent;
    std::map<PeerId, DisconnectReason> closed;
    std::vector<PeerId> resets;

private:
    const TimeMs& clock_;
};

// The most of the given times that fall within any one second.
std::size_t most_in_one_second(const std::vector<TimeMs>& times) {
    // Opens a window of one second at each time in turn and needs ascending times. The end is
    // exclusive: for 0, 100, ... 1000 the window at 0 holds ten, because 1000 is not below 0 +
    // 1000.
    std::size_t most = 0;
    for (std::size_t first = 0; first < times.size(); ++first) {
        std::size_t count = 0;
        for (std::size_t i = first; i < times.size() && times[i] < times[first] + 1000; ++i) ++count;
        most = std::max(most, count);
    }
    return most;
}

// Limits out of the way: their own tests below set them.
ServerConfig generous_config() {
    // Only the rate limits are raised. Timeouts, the list interval and the object cap keep their
    // defaults, and the tests that move the clock count on those.
    ServerConfig config;
    config.limits.messages_per_second = 1e6;
    config.limits.message_burst = 1e6;
    config.limits.bytes_per_second = 1e9;
    config.limits.byte_burst = 1e9;
    config.limits.rooms_per_minute = 1e6;
    return config;
}

class RoomServerTest : public ::testing::Test {
protected:
    RoomServerTest() : outbox_(now_), server_(generous_config(), outbox_, nullptr) {}

    // Says hello as well, because anything else sent first is a protocol violation. Tests that
    // need a connection before its hello call on_connect themselves.
    void connect(PeerId peer, const std::string& version = "0.1") {
        server_.on_connect(peer, "test:" + std::to_string(peer), now_);
        send(peer, wire::Hello{version});
    }
    void send(PeerId peer, const wire::ClientMessage& message, std::uint8_t channel = net::kReliableChannel) {
        server_.on_receive(peer, channel, wire::encode(message), now_);
    }
    // Moves in whole steps of 5 ms, so other values round up: 12 would advance the clock by 15.
    void advance(TimeMs ms) {
        // The service loop runs every few milliseconds.
        for (TimeMs t = 0; t < ms; t += 5) {
            now_ += 5;
            server_.tick(now_);
        }
    }

    // The order of these three matters: members are built from top to bottom, the outbox refers to
    // the clock and the server is given the outbox.
    TimeMs now_ = 1000;
    RecordingOutbox outbox_;
    RoomServer server_;
};

TEST_F(RoomServerTest, RoomListUpdatesAreCoalescedToTenASecond) {
    connect(1);
    send(1, wire::JoinLobby{});
    // Another client creates and leaves a room every 10 ms for two seconds.
    connect(2);
    for (int i = 0; i < 200; ++i) {
        // The room is gone again before the next tick, so the directory looks as empty as before.
        // The lists counted below come from the fact that something changed, not from different
        // contents.
        send(2, wire::CreateRoom{std::string("r").append(std::to_string(i)), {2, true, true}});
        send(2, wire::LeaveRoom{});
        advance(10);
    }
    const auto times = outbox_.times_to<wire::RoomList>(1);
    // One on joining, then at most one per 100 ms (the default interval):
    // never more than ten in any second, and the list keeps up with the churn.
    EXPECT_LE(most_in_one_second(times), 10u);
    // Two seconds at one list per 100 ms allow about 20, so 18 leaves a little slack for the 5 ms
    // steps.
    EXPECT_GE(times.size(), 18u);
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 100) << "list " << i;
    // The last list shows the directory as it ended: empty.
    EXPECT_TRUE(outbox_.to<wire::RoomList>(1).back().rooms.empty());
}

TEST_F(RoomServerTest, RejoiningTheLobbyDoesNotEarnMoreLists) {
    connect(1);
    connect(2);
    send(1, wire::JoinLobby{});
    // Rooms change all the time while the member asks for the lobby again
    // and again, with and without leaving it in between.
    for (int i = 0; i < 100; ++i) {
        send(2, wire::CreateRoom{std::string("r").append(std::to_string(i)), {2, true, true}});
        send(1, wire::JoinLobby{});
        send(1, wire::LeaveLobby{});
        send(1, wire::JoinLobby{});
        // The rounds take 100 * 20 ms = 2 seconds and ask for the lobby 200 times, so answering
        // each join with a list would far exceed ten a second.
        advance(20);
        send(2, wire::LeaveRoom{});
    }
    // Longer than one interval, so a change still waiting for its turn goes out before the checks.
    advance(200);
    const auto times = outbox_.times_to<wire::RoomList>(1);
    EXPECT_LE(most_in_one_second(times), 10u);
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 100) << "list " << i;
    // Every join is still answered, and the member ends with the latest list.
    EXPECT_EQ(outbox_.to<wire::LobbyJoined>(1).size(), 201u);
    EXPECT_TRUE(server_.lobby().is_member(1));
    EXPECT_TRUE(outbox_.to<wire::RoomList>(1).back().rooms.empty());
}

TEST_F(RoomServerTest, ARejoiningMemberGetsItsListWhenTheIntervalIsUp) {
    connect(1);
    connect(2);
    send(1, wire::JoinLobby{});
    // The first list goes out with the join itself, at 1000, without a tick. That is the moment
    // the next 100 ms are counted from.
    ASSERT_EQ(outbox_.to<wire::RoomList>(1).size(), 1u);
    send(1, wire::LeaveLobby{});
    send(2, wire::CreateRoom{"neu", {2, true, true}});
    advance(40);
    send(1, wire::JoinLobby{});
    EXPECT_EQ(outbox_.to<wire::RoomList>(1).size(), 1u);  // too soon after the first
    // The clock goes from 1040 to 1140, past the 1100 at which the next list is due. Leaving the
    // lobby must not have reset that time.
    advance(100);
    const auto lists = outbox_.to<wire::RoomList>(1);
    ASSERT_EQ(lists.size(), 2u);
    ASSERT_EQ(lists[1].rooms.size(), 1u);
    // The room was created while peer 1 was out of the lobby, so the delayed list has to show the
    // current directory and not just changes seen as a member.
    EXPECT_EQ(lists[1].rooms[0].name, "neu");
    // A new connection starts with a clean slate: its first list comes at once.
    connect(3);
    send(3, wire::JoinLobby{});
    EXPECT_EQ(outbox_.to<wire::RoomList>(3).size(), 1u);
}

TEST_F(RoomServerTest, ListShowsEveryRoomWithFlagsAndDropsRemovedOnes) {
    connect(1);
    send(1, wire::JoinLobby{});
    connect(2);
    connect(3);
    connect(4);
    send(2, wire::CreateRoom{"open", {2, true, true}});
    send(3, wire::CreateRoom{"hidden", {2, false, true}});
    send(4, wire::JoinRoom{"open"});
    advance(200);
    auto list = outbox_.to<wire::RoomList>(1).back();
    ASSERT_EQ(list.rooms.size(), 2u);
    // The last two numbers are players and room size: open has 2 of 2, hidden 1 of 2. A room
    // created with a false flag is still listed, and the flag travels with it.
    EXPECT_EQ(list.rooms[0], (wire::RoomEntry{"open", true, true, 2, 2}));
    EXPECT_EQ(list.rooms[1], (wire::RoomEntry{"hidden", false, true, 1, 2}));

    send(3, wire::LeaveRoom{});
    advance(200);
    list = outbox_.to<wire::RoomList>(1).back();
    ASSERT_EQ(list.rooms.size(), 1u);
    EXPECT_EQ(list.rooms[0].name, "open");
}

TEST_F(RoomServerTest, ActorNumbersFollowJoiningOrderAndAreNotReused) {
    for (PeerId p = 1; p <= 4; ++p) connect(p);
    send(1, wire::CreateRoom{"r", {3, true, true}});
    send(2, wire::JoinRoom{"r"});
    // Actor number 2 is free from here on, yet peer 3 must get 3.
    send(2, wire::LeaveRoom{});
    send(3, wire::JoinRoom{"r"});
    send(4, wire::JoinRoom{"r"});
    EXPECT_EQ(outbox_.to<wire::RoomJoined>(1).back().local_actor, 1);
    EXPECT_EQ(outbox_.to<wire::RoomJoined>(2).back().local_actor, 2);
    EXPECT_EQ(outbox_.to<wire::RoomJoined>(3).back().local_actor, 3);
    const auto fourth = outbox_.to<wire::RoomJoined>(4).back();
    EXPECT_EQ(fourth.local_actor, 4);
    // The newcomer's list includes himself: actors 1, 3 and 4 in joining order, which puts actor 4
    // at index 2.
    ASSERT_EQ(fourth.players.size(), 3u);
    EXPECT_EQ(fourth.players[0].actor, 1);
    EXPECT_EQ(fourth.players[2].actor, 4);
    EXPECT_EQ(fourth.master_actor, 1);
}

TEST_F(RoomServerTest, MasterLeavingHandsScenesObjectsToTheNextPlayer) {
    for (PeerId p = 1; p <= 3; ++p) connect(p);
    send(1, wire::CreateRoom{"r", {3, true, true}});
    send(2, wire::JoinRoom{"r"});
    send(3, wire::JoinRoom{"r"});
    // Scene object 5 is the master's; he hands it to actor 3, then leaves.
    send(1, wire::TransferOwnership{5, 3});
    // The id lies in the range that belongs to actor 1, so this object is his own and has to
    // vanish when he leaves, unlike the scene objects.
    send(1, wire::InstantiateObject{net::first_object_id_of(1) + 1, "Tower", {}});
    send(1, wire::LeaveRoom{});
    const auto left = outbox_.to<wire::PlayerLeft>(2).back();
    EXPECT_EQ(left.actor, 1);
    EXPECT_EQ(left.master_actor, 2);
    EXPECT_EQ(outbox_.to<wire::ObjectDestroyed>(2).back().object, net::first_object_id_of(1) + 1);
    // Object 5 stays with actor 3; an unassigned scene object now belongs to actor 2.
    const Room* room = server_.rooms().find(1);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->owner_of(5), 3);
    // Object 6 was never handed over, so it has no owner of its own and counts as the current
    // master's. It passes from actor 1 to actor 2 without any transfer.
    EXPECT_EQ(room->owner_of(6), 2);
}

TEST_F(RoomServerTest, OwnershipAndActorChecksDropAndCount) {
    connect(1);
    connect(2);
    send(1, wire::CreateRoom{"r", {2, true, true}});
    send(2, wire::JoinRoom{"r"});
    const std::size_t before = outbox_.to<wire::Match>(1).size();
    // A Match begins with sender, target and object. Each of the six messages up to the scene load
    // breaks one rule, so the counters below have to add up to six: 1 + 4 + 1.
    send(2, wire::Match{1, 0, 0, 1, {}});                               // speaks for actor 1
    send(2, wire::Match{2, 0, 5, 1, {}});                               // scene object of the master
    send(2, wire::Match{2, 0, net::first_object_id_of(1) + 1, 1, {}});  // actor 1's range
    send(2, wire::Match{2, 2, 0, 1, {}});                               // to himself
    send(2, wire::InstantiateObject{net::first_object_id_of(1) + 3, "Tower", {}});
    send(2, wire::LoadScene{"Game"});
    EXPECT_EQ(outbox_.to<wire::Match>(1).size(), before);
    EXPECT_EQ(server_.stats().dropped_foreign_actor, 1u);
    EXPECT_EQ(server_.stats().dropped_not_owner, 4u);  // two messages, the instantiation, the scene load
    EXPECT_EQ(server_.stats().dropped_bad_target, 1u);
    const auto refusals = outbox_.to<wire::Refused>(2);
    // Only the instantiation and the scene load are answered with a refusal; the four bad match
    // messages are dropped without a word and show up in the counters alone.
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_EQ(refusals[0].operation, net::Operation::Instantiate);
    EXPECT_EQ(refusals[1].operation, net::Operation::LoadScene);
    EXPECT_EQ(refusals[1].reason, RefusalReason::NotPermitted);
    // The same messages from the rightful sender pass.
    send(1, wire::Match{1, 0, 5, 1, {}});
    EXPECT_EQ(outbox_.to<wire::Match>(2).size(), 1u);
}

TEST(RoomServerObjects, HandingOnSceneObjectsIsBoundedLikeInstantiating) {
    TimeMs now = 1000;
    RecordingOutbox outbox(now);
    ServerConfig config = generous_config();
    // Low enough to fill up quickly: the first four transfers each create a record and the other
    // 46 of the 50 are refused.
    config.max_objects_per_room = 4;
    RoomServer server(config, outbox, nullptr);
    for (PeerId p = 1; p <= 2; ++p) {
        server.on_connect(p, "test", now);
        server.on_receive(p, 0, wire::encode(wire::Hello{"0.1"}), now);
    }
    server.on_receive(1, 0, wire::encode(wire::CreateRoom{"r", {2, true, true}}), now);
    server.on_receive(2, 0, wire::encode(wire::JoinRoom{"r"}), now);
    // The master hands scene objects 1, 2, 3, ... to the other player, and to himself.
    for (std::uint32_t object = 1; object <= 50; ++object)
        server.on_receive(
            1, 0, wire::encode(wire::TransferOwnership{object, static_cast<std::uint16_t>(object % 2 == 0 ? 1 : 2)}),
            now);
    const Room* room = server.rooms().find(1);
    ASSERT_NE(room, nullptr);
    // Handing an object to himself takes up a record as well. The four are objects 1 to 4, going
    // to actors 2, 1, 2 and 1; if the even ones were free, object 5 would have found room and gone
    // to actor 2.
    EXPECT_EQ(room->objects.size(), 4u);
    EXPECT_EQ(room->owner_of(3), 2);
    EXPECT_EQ(room->owner_of(5), 1);  // not handed on: still the master's
    const auto refusals = outbox.to<wire::Refused>(1);
    ASSERT_EQ(refusals.size(), 46u);
    EXPECT_EQ(refusals[0].operation, net::Operation::TransferOwnership);
    EXPECT_EQ(refusals[0].reason, RefusalReason::ServerBusy);
    // An object that has a record can still change hands.
    server.on_receive(2, 0, wire::encode(wire::TransferOwnership{3, 1}), now);
    EXPECT_EQ(room->owner_of(3), 1);
    // The room is still at its cap of four, but changing the owner in an existing record needs no
    // new one.
    EXPECT_TRUE(outbox.to<wire::Refused>(2).empty());
}

TEST(RoomServerLog, AForeignGameVersionReachesLogAndRefusalOnlyPrintable) {
    TimeMs now = 1000;
    RecordingOutbox outbox(now);
    std::vector<std::string> lines;
    RoomServer server(generous_config(), outbox,
                      [&](net::LogSeverity, std::string_view text) { lines.emplace_back(text); });
    server.on_connect(1, "test", now);
    server.on_receive(1, 0, wire::encode(wire::Hello{"0.9\n\x1B[2Jok\xFF"}), now);
    EXPECT_EQ(outbox.closed.at(1), DisconnectReason::GameVersionMismatch);
    ASSERT_EQ(lines.size(), 1u);
    // clang-format off
    EXPECT_NE(lines[0].find("game version '0.9?" "?[2Jok?'"), std::string::npos) << lines[0];
    // clang-format on
    const auto refusals = outbox.to<wire::Refused>(1);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].reason, RefusalReason::GameVersionMismatch);
    // The byte 0xFF cannot occur in valid UTF-8, so copying the version into the text unchanged
    // would fail here.
    EXPECT_TRUE(net::utf8_length(refusals[0].text));
    EXPECT_FALSE(net::has_control_character(refusals[0].text)) << refusals[0].text;
    // clang-format off
    EXPECT_NE(refusals[0].text.find("0.9?" "?[2Jok?"), std::string::npos);
    // clang-format on
}

TEST(RoomServerLog, DisconnectsAreLoggedOneByOneOnlyUpToABoundThenSummed) {
    TimeMs now = 1000;
    RecordingOutbox outbox(now);
    std::vector<std::string> lines;
    RoomServer server(generous_config(), outbox,
                      [&](net::LogSeverity, std::string_view text) { lines.emplace_back(text); });
    // 500 clients send garbage, 500 never say hello: 1,000 disconnects in a few seconds.
    const std::vector<std::uint8_t> garbage{0x01, 0x7F, 0x00, 0x00};
    for (PeerId peer = 1; peer <= 500; ++peer) {
        server.on_connect(peer, "flood", now);
        server.on_receive(peer, net::kReliableChannel, garbage, now);
    }
    for (PeerId peer = 501; peer <= 1000; ++peer) server.on_connect(peer, "flood", now);
    // 1200 steps of 5 ms take the silent clients past the handshake timeout. The garbage senders
    // were already closed inside their loop, at the starting time, so they use up the individual
    // log lines first.
    for (int step = 0; step < 1200; ++step) server.tick(now += 5);  // six seconds
    ASSERT_EQ(outbox.closed.size(), 1000u);
    // The 20 single lines all went to garbage senders, which leaves 500 - 20 = 480 of them and all
    // 500 handshake timeouts for the summary, 980 together.
    EXPECT_EQ(lines.size(), 20u);
    // Once the window is over, one line sums up the rest by kind.
    for (int step = 0; step < 1000; ++step) server.tick(now += 5);
    ASSERT_EQ(lines.size(), 21u);
    EXPECT_NE(lines.back().find("980 more disconnects"), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("480 unknown message"), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("500 handshake timeout"), std::string::npos) << lines.back();
}

TEST_F(RoomServerTest, HandshakeAndIdleTimeoutsCloseTheConnection) {
    // Connected without the helper, which would have said hello.
    server_.on_connect(1, "half-open", now_);  // never says hello
    connect(2);                                // says hello, then nothing
    connect(3);
    // The two steps bracket the handshake timeout: nobody is closed after 4.9 seconds, and peer 1
    // is closed by 5.1.
    advance(4900);
    EXPECT_TRUE(outbox_.closed.empty());
    advance(200);
    EXPECT_EQ(outbox_.closed.at(1), DisconnectReason::HandshakeTimeout);
    // Twelve rounds of five seconds make a minute in which peer 2 stays silent. A ping every five
    // seconds has to be enough to keep peer 3 connected.
    for (int i = 0; i < 12; ++i) {
        send(3, wire::Ping{});
        advance(5000);
    }
    EXPECT_EQ(outbox_.closed.at(2), DisconnectReason::IdleTimeout);
    EXPECT_FALSE(outbox_.closed.contains(3));
    // A closing connection that lingers is reset after the grace time.
    advance(4000);
    // Searched for rather than compared with the whole list, because peer 2 was closed too and may
    // have been reset as well.
    EXPECT_NE(std::find(outbox_.resets.begin(), outbox_.resets.end(), PeerId{1}), outbox_.resets.end());
}

TEST_F(RoomServerTest, PacketsBeforeHelloOrOnTheWrongChannelAreViolations) {
    server_.on_connect(1, "a", now_);
    send(1, wire::JoinLobby{});
    EXPECT_EQ(outbox_.closed.at(1), DisconnectReason::ProtocolViolation);
    connect(2);
    send(2, wire::JoinLobby{}, net::kUnreliableChannel);
    EXPECT_EQ(outbox_.closed.at(2), DisconnectReason::ProtocolViolation);
    connect(3);
    // The helper has already said hello, so it is the repetition that breaks the protocol here.
    send(3, wire::Hello{"0.1"});
    EXPECT_EQ(outbox_.closed.at(3), DisconnectReason::ProtocolViolation);
    EXPECT_EQ(server_.stats().disconnected_protocol_violation, 3u);
}

TEST_F(RoomServerTest, AClosedPlayerLeavesHisRoomAtOnce) {
    connect(1);
    connect(2);
    send(1, wire::CreateRoom{"r", {2, true, true}});
    send(2, wire::JoinRoom{"r"});
    server_.on_receive(2, 0, std::vector<std::uint8_t>{1, 2, 3}, now_);  // garbage
    EXPECT_EQ(outbox_.closed.at(2), DisconnectReason::MalformedPacket);
    // No tick has run and the transport has not reported the connection gone, so the departure
    // must come from handling the bad packet itself.
    ASSERT_EQ(outbox_.to<wire::PlayerLeft>(1).size(), 1u);
    EXPECT_EQ(outbox_.to<wire::PlayerLeft>(1)[0].actor, 2);
    // Nothing more from the closing connection is handled.
    send(2, wire::Match{2, 0, 0, 1, {}});
    EXPECT_TRUE(outbox_.to<wire::Match>(1).empty());
}

// A front whose room hosts answer as the test scripts them.
class FrontTest : public ::testing::Test {
protected:
    // Passing host links is what sets this server apart from the one in RoomServerTest. The
    // callback captures this and uses the counters and the address, so front_ stays the last
    // member, built after all of them.
    FrontTest() : outbox_(now_), front_(generous_config(), outbox_, nullptr, links()) {}

    HostLinks links() {
        HostLinks links;
        links.self = HostAddress{"127.0.0.1", 5000};
        // Each call is counted, also when the answer is Busy. A granted place is used up at once,
        // so free_places_ = 1 lets exactly one newcomer through.
        links.place_newcomer = [this] {
            ++asked_;
            if (free_places_ == 0) return Placement{Placement::Outcome::Busy, {}};
            --free_places_;
            return Placement{Placement::Outcome::Placed, room_host_};
        };
        return links;
    }
    void arrive(PeerId peer) {
        front_.on_connect(peer, "test:" + std::to_string(peer), now_);
        front_.on_receive(peer, net::kReliableChannel, wire::encode(wire::ClientMessage{wire::Hello{"0.1"}}), now_);
    }
    void advance(TimeMs ms) {
        for (TimeMs t = 0; t < ms; t += 5) {
            now_ += 5;
            front_.tick(now_);
        }
    }

    TimeMs now_ = 1000;
    int free_places_ = 0;
    int asked_ = 0;
    const HostAddress room_host_{"127.0.0.1", 5001};
    RecordingOutbox outbox_;
    RoomServer front_;
};

TEST_F(FrontTest, NewcomersWaitWhileTheRoomHostsAreBusyThenGoOnInTheirOrder) {
    arrive(1);
    arrive(2);
    advance(100);
    // Held: neither told anything nor closed.
    EXPECT_TRUE(outbox_.sent.empty());
    EXPECT_TRUE(outbox_.closed.empty());
    // While the hosts are busy a turn asks once, not once per waiting newcomer.
    const int asked = asked_;
    advance(5);
    // Two newcomers are waiting and one tick has passed, so a Busy answer to the first must end
    // the turn without asking for the second.
    EXPECT_EQ(asked_ - asked, 1);

    free_places_ = 1;
    advance(5);
    // The single place goes to peer 1, who came first; peer 2 keeps waiting until the next one is
    // free.
    ASSERT_EQ(outbox_.to<wire::Redirect>(1).size(), 1u);
    EXPECT_EQ(outbox_.to<wire::Redirect>(1)[0].port, room_host_.port);
    EXPECT_TRUE(outbox_.to<wire::Redirect>(2).empty());
    free_places_ = 1;
    advance(5);
    EXPECT_EQ(outbox_.to<wire::Redirect>(2).size(), 1u);
    // Counts newcomers and not turns: peer 1 alone waited through more than twenty ticks.
    EXPECT_EQ(front_.stats().newcomers_held, 2u);
    EXPECT_TRUE(outbox_.closed.empty());
}

TEST_F(FrontTest, ANewcomerHeldTooLongIsToldTheServiceIsFull) {
    arrive(1);
    // Still waiting after 29 seconds and turned away by 30.5, so the limit lies between the two.
    advance(29000);
    EXPECT_TRUE(outbox_.closed.empty());
    advance(1500);
    ASSERT_TRUE(outbox_.closed.contains(1));
    // The check that the key exists has to come first, because operator[] on a map would insert an
    // entry for a missing peer.
    EXPECT_EQ(outbox_.closed[1], DisconnectReason::ServerFull);
    EXPECT_TRUE(outbox_.to<wire::Redirect>(1).empty());
}

TEST(TokenBucket, RefillsWithTimeUpToItsCapacity) {
    // Ten tokens a second, room for five, starting at time 0. It starts full, as the five takes at
    // time 0 show.
    TokenBucket bucket(10.0, 5.0, 0);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(bucket.take(1.0, 0));
    EXPECT_FALSE(bucket.take(1.0, 0));
    EXPECT_FALSE(bucket.take(1.0, 50));  // half a token
    // 100 ms bring 10 * 0.1 = 1 token. This works only if the refused take at 50 ms left its half
    // token in the bucket.
    EXPECT_TRUE(bucket.take(1.0, 100));
    // Without the cap, the 99.9 seconds since the last take would have brought 999 tokens.
    EXPECT_DOUBLE_EQ(bucket.available(100000), 5.0);
}

TEST(ClientLimits, ThrottleThenDisconnectPastTheTolerance) {
    ClientLimitsConfig config;
    config.messages_per_second = 10;
    config.message_burst = 10;
    config.throttle_tolerance = 5;
    ClientLimits limits(config, 0);
    // The burst of ten is accepted, the next five are throttled within the tolerance of five, and
    // the sixth throttled message ends the connection.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(limits.admit_message(10, 0), LimitVerdict::Accept);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(limits.admit_message(10, 0), LimitVerdict::Throttle);
    EXPECT_EQ(limits.admit_message(10, 0), LimitVerdict::Disconnect);

    // A client that pauses after being throttled starts a new episode.
    ClientLimits patient(config, 0);
    for (int i = 0; i < 10; ++i) patient.admit_message(10, 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(patient.admit_message(10, 0), LimitVerdict::Throttle);
    // 1.5 seconds would refill 15 tokens, but the burst caps them at 10: this message and the nine
    // after it. The next is throttled as the first of a new episode; added to the old five it
    // would have meant a disconnect.
    EXPECT_EQ(patient.admit_message(10, 1500), LimitVerdict::Accept);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(patient.admit_message(10, 1500), LimitVerdict::Accept);
    EXPECT_EQ(patient.admit_message(10, 1500), LimitVerdict::Throttle);
    EXPECT_EQ(patient.throttled_in_episode(), 1);
}

TEST(ClientLimits, BytesAndRoomsHaveTheirOwnBudgets) {
    ClientLimitsConfig config;
    config.bytes_per_second = 1000;
    config.byte_burst = 1000;
    config.rooms_per_minute = 2;
    ClientLimits limits(config, 0);
    EXPECT_EQ(limits.admit_message(900, 0), LimitVerdict::Accept);
    EXPECT_EQ(limits.admit_message(200, 0), LimitVerdict::Throttle);
    // 900 of 1000 bytes are used, so 200 do not fit into the remaining 100. After 200 ms another
    // 200 bytes have come back, and 300 are enough; the throttled message cost nothing.
    EXPECT_EQ(limits.admit_message(200, 200), LimitVerdict::Accept);
    EXPECT_EQ(limits.admit_room_creation(0), LimitVerdict::Accept);
    EXPECT_EQ(limits.admit_room_creation(0), LimitVerdict::Accept);
    EXPECT_EQ(limits.admit_room_creation(0), LimitVerdict::Throttle);
    // Two rooms a minute is one every 30 seconds, so exactly one creation is possible again at
    // this time.
    EXPECT_EQ(limits.admit_room_creation(30000), LimitVerdict::Accept);
}

}  // namespace
}  // namespace korvalin::server
