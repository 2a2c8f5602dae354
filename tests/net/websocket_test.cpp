// The WebSocket door on loopback: WebSocket and ENet players in one room,
// and every kind of bad WebSocket input refused and counted while the
// players beside it go on.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net_test_support.h"
#include "platform/net/wire/protocol_constants.h"
#include "server/room_node.h"
#include "ws_test_client.h"

namespace korvalin::net::testing {
namespace {

constexpr const char* kGameOrigin = "https://play.korvalin.example";

// Starts from the shared test config, opens the door and sets its limits so low that a test can
// run into them within a moment. Several tests below count on the exact numbers, so change them
// together.
server::ServerConfig ws_config() {
    server::ServerConfig config = test_config();
    config.websocket.enabled = true;
    // Port 0 asks the system for a free port, so clients must take the real one from ws_port().
    config.websocket.port = 0;
    config.websocket.origins = {kGameOrigin};
    // HalfOpenUpgradesAreBoundedInNumberAndTime opens seven connections against this limit and
    // expects three dropped and four kept.
    config.websocket.max_upgrading = 4;
    config.websocket.upgrade_timeout_ms = 300;
    config.websocket.unreliable_queue_bytes = 8 * 1024;
    config.websocket.max_queued_bytes = 32 * 1024;
    // UpgradesAndNeverSpeaks waits for this to run out. Well-behaved clients are bound by it too,
    // which is why they send Hello right after the upgrade.
    config.handshake_timeout_ms = 300;
    // The slow reader's room mate sends fast; the budgets are not what is tested here.
    config.limits.messages_per_second = 100000;
    config.limits.message_burst = 100000;
    config.limits.bytes_per_second = 64.0 * 1024 * 1024;
    config.limits.byte_burst = 64.0 * 1024 * 1024;
    return config;
}

// Public: the table of bad inputs below drives it.
class WebSocketDoorTest : public ::testing::Test {
public:
    WebSocketDoorTest() : server_(ws_config()) {}

    // The WsTestClient constructor blocks until the upgrade has succeeded or failed, so upgraded()
    // is already settled on return. Clients are held by pointer because their read handlers
    // capture `this` and tests keep references while the vector grows.
    WsTestClient& add_ws(WsClientOptions options = {}) {
        ws_.push_back(std::make_unique<WsTestClient>(server_.ws_port(), options));
        return *ws_.back();
    }
    TestClient& add_enet() {
        enet_.push_back(std::make_unique<TestClient>(server_.port()));
        return *enet_.back();
    }
    // Drives the clients only. The server needs no polling from here: a client's blocking
    // handshake gets its answer while nothing is being polled.
    void poll_all() {
        for (auto& c : enet_) c->client.poll();
        for (auto& w : ws_) w->poll();
    }
    // Polls every client of the fixture until `done` holds; false means it never did, so callers
    // wrap it in an assertion.
    bool wait(const std::function<bool()>& done) {
        return pump_until([this] { poll_all(); }, done);
    }
    // Returns a reference, so it can only use EXPECT: gtest's ASSERT macros need a function
    // returning void. A failure here is recorded, but the calling test carries on with the client.
    WsTestClient& welcomed_ws(WsClientOptions options = {}) {
        WsTestClient& w = add_ws(options);
        EXPECT_TRUE(w.upgraded());
        w.send(wire::Hello{"0.1"});
        EXPECT_TRUE(wait([&] { return w.last<wire::Welcome>() != nullptr; }));
        return w;
    }
    // The pointers lead into w.received, which may move its elements when the next message is
    // added. Use them before polling again, or call this afresh as the tests do.
    static std::vector<const wire::Match*> matches(const WsTestClient& w) {
        std::vector<const wire::Match*> out;
        for (const auto& m : w.received)
            if (const auto* match = std::get_if<wire::Match>(&m)) out.push_back(match);
        return out;
    }

    // Members are destroyed in reverse order, so both kinds of client go before the server they
    // are connected to.
    LoopbackServer server_;
    std::vector<std::unique_ptr<TestClient>> enet_;
    std::vector<std::unique_ptr<WsTestClient>> ws_;
};

TEST_F(WebSocketDoorTest, WebSocketAndEnetPlayersShareARoomTheListAndTheResultLog) {
    ASSERT_NE(server_.ws_port(), 0);
    // The WebSocket player creates the room and sees it listed.
    WsTestClient& ws = welcomed_ws();
    ws.send(wire::SetNickname{"Wim"});
    ws.send(wire::CreateRoom{"Bridge", wire::RoomSettings{2, true, true}});
    ASSERT_TRUE(wait([&] { return ws.last<wire::RoomJoined>() != nullptr; }));
    EXPECT_TRUE(ws.last<wire::RoomJoined>()->created);
    // Actor numbers follow the order of joining: the creator is 1 and the ENet player below
    // becomes 2. The senders and the winner checked later rest on this.
    EXPECT_EQ(ws.last<wire::RoomJoined>()->local_actor, 1);

    // The ENet player finds it in the lobby's list and joins.
    TestClient& enet = add_enet();
    enet.client.connect("0.1");
    ASSERT_TRUE(wait([&] { return enet.reports.connected == 1; }));
    enet.client.join_lobby();
    // Looks at the newest list only, because lists received before the room was in it do not
    // count.
    ASSERT_TRUE(wait([&] {
        return !enet.reports.room_lists.empty() && enet.reports.room_lists.back().size() == 1 &&
               enet.reports.room_lists.back()[0].name == "Bridge";
    }));
    enet.client.join_room("Bridge");
    // Waits for both sides, since the ENet client can know it is in the room before the WebSocket
    // client has been told, or the other way round.
    ASSERT_TRUE(wait([&] { return enet.client.in_room() && ws.last<wire::PlayerJoined>() != nullptr; }));
    EXPECT_EQ(enet.client.local_actor(), 2);
    ASSERT_EQ(enet.client.players().size(), 2u);
    EXPECT_EQ(enet.client.players()[0], (Player{1, "Wim"}));

    // Relays both ways, on both of ENet's channels.
    ws.send(wire::Match{1, 0, 0, 7, {1, 2, 3}});
    ASSERT_TRUE(wait([&] { return !enet.reports.messages.empty(); }));
    EXPECT_EQ(enet.reports.messages[0].sender, 1);
    EXPECT_EQ(enet.reports.messages[0].code, 7);
    EXPECT_EQ(enet.reports.messages[0].payload, (std::vector<std::uint8_t>{1, 2, 3}));
    const std::uint8_t data[] = {9};
    ASSERT_TRUE(enet.client.send_message(8, data, Delivery::Unreliable));
    ASSERT_TRUE(enet.client.send_message(9, data, Delivery::Reliable));
    // Exactly two: the WebSocket player's own message with code 7 does not come back to it. Codes
    // 8 and 9 are then expected in the order sent, though they travelled on different channels.
    ASSERT_TRUE(wait([&] { return matches(ws).size() == 2; }));
    EXPECT_EQ(matches(ws)[0]->from, 2);
    EXPECT_EQ(matches(ws)[0]->code, 8);
    EXPECT_EQ(matches(ws)[1]->code, 9);

    // A message in a few frames is one message.
    const std::size_t before = enet.reports.messages.size();
    ws.send_fragmented(wire::encode(wire::ClientMessage{wire::Match{1, 0, 0, 10, {4, 5, 6, 7}}}), 3);
    // Counting from `before` shows that the three frames arrived as one relayed message; frames
    // relayed one by one would not give a single message with the whole payload.
    ASSERT_TRUE(wait([&] { return enet.reports.messages.size() == before + 1; }));
    EXPECT_EQ(enet.reports.messages.back().payload, (std::vector<std::uint8_t>{4, 5, 6, 7}));

    // The WebSocket player's tower falls: its concession is the room's one result.
    const std::uint32_t tower = first_object_id_of(1) + 1;
    ws.send(wire::InstantiateObject{tower, "Tower", {}});
    // The result names the tower by its id, so the tower has to be instantiated first. The 2 in
    // the payload comes out as the winning actor in the log line checked below.
    ws.send(wire::Match{1, 0, tower, wire::kMatchResultCode, {2, 0}});
    ASSERT_TRUE(wait([&] { return server_.logged("match result"); }));
    EXPECT_TRUE(server_.logged("match result: room \"Bridge\" won by actor 2"));
    // Sent a second time to show that a repeat changes nothing. No wait is needed: LeaveRoom
    // follows on the same connection, so once RoomLeft has come back the repeat has been dealt
    // with, and the counts below are final.
    ws.send(wire::Match{1, 0, tower, wire::kMatchResultCode, {2, 0}});

    // The WebSocket player leaves; the ENet player sees it.
    ws.send(wire::LeaveRoom{});
    ASSERT_TRUE(wait([&] { return ws.last<wire::RoomLeft>() != nullptr && enet.reports.left.size() == 1; }));
    EXPECT_EQ(enet.reports.left[0].actor, 1);
    const server::ServerStats stats = server_.stats();
    EXPECT_EQ(stats.match_results, 1u);
    // One, although two players took part: the ENet player does not count among the WebSocket
    // sessions.
    EXPECT_EQ(stats.websocket.sessions_total, 1u);
    const auto lines = server_.log_lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("match result"); }),
              1);
}

// Complements the tests whose clients send no Origin header at all and are let in as well: here
// the header is present and matches the configured list.
TEST_F(WebSocketDoorTest, APageFromTheGamesOwnOriginIsLetIn) {
    WsTestClient& page = welcomed_ws(WsClientOptions{kGameOrigin});
    EXPECT_NE(page.last<wire::Welcome>(), nullptr);
    EXPECT_EQ(server_.stats().websocket.refused_origin, 0u);
}

// Each bad client is refused and counted; a player in a room with a
// WebSocket room mate goes on exchanging messages throughout.
struct BadInput {
    // Becomes part of the gtest name, so it must be unique and hold only letters and digits. The
    // test body also compares it with "ForeignOrigin".
    const char* name;
    // Misbehaves and points `bad` at the client that did it. The fixture's ws_ owns that client,
    // so it outlives the call.
    std::function<void(WebSocketDoorTest&, WsTestClient*& bad)> act;
    // Picks the one counter that this input must raise to exactly 1.
    std::function<std::uint64_t(const server::ServerStats&)> counter;
    int close_code;  // 0: the connection is not expected to carry a close frame
};

// The parameter is an index into bad_inputs(), not the case itself.
class WebSocketBadInputTest : public WebSocketDoorTest, public ::testing::WithParamInterface<int> {};

const std::vector<BadInput>& bad_inputs() {
    // Built on the first call and kept from then on. The suite's instantiation calls this before
    // main runs, and tests hold references to the elements.
    static const std::vector<BadInput> cases = {
        {"OversizedFrame",
         [](WebSocketDoorTest& t, WsTestClient*& bad) {
             bad = &t.welcomed_ws();
             // One byte above the limit, so the size alone is at fault. The server answers with
             // 1009, the WebSocket code for a message that is too big.
             bad->send_bytes(std::vector<std::uint8_t>(kMaxClientPacketBytes + 1, 0x41));
         },
         [](const server::ServerStats& s) { return s.websocket.refused_oversized; }, 1009},
        {"FragmentFlood",
         [](WebSocketDoorTest& t, WsTestClient*& bad) {
             bad = &t.welcomed_ws();
             // 200 bytes in 40 frames makes (200 + 39) / 40 = 5 bytes a frame. The whole message
             // is far smaller than the 1000-byte payloads sent elsewhere, so only the number of
             // frames can be refused.
             bad->send_fragmented(std::vector<std::uint8_t>(200, 0x41), 40);
         },
         [](const server::ServerStats& s) { return s.websocket.refused_fragment_flood; }, 1008},
        {"TextFrame",
         [](WebSocketDoorTest& t, WsTestClient*& bad) {
             // Not welcomed first: a text frame is refused even as the first thing a client says.
             bad = &t.add_ws();
             bad->send_text("{\"hello\":\"0.1\"}");
         },
         [](const server::ServerStats& s) { return s.websocket.refused_text; }, 1007},
        {"UpgradesAndNeverSpeaks", [](WebSocketDoorTest& t, WsTestClient*& bad) { bad = &t.add_ws(); },
         [](const server::ServerStats& s) { return s.disconnected_handshake_timeout; },
         4000 + static_cast<int>(DisconnectReason::HandshakeTimeout)},
        {"ForeignOrigin",
         [](WebSocketDoorTest& t, WsTestClient*& bad) {
             // The upgrade itself is refused, so there is never a WebSocket that could carry a
             // close frame; hence the close code 0 below.
             bad = &t.add_ws(WsClientOptions{std::string("https://elsewhere.example")});
         },
         [](const server::ServerStats& s) { return s.websocket.refused_origin; }, 0},
        {"SlowReader",
         [](WebSocketDoorTest& t, WsTestClient*& bad) {
             // No origin, a 4096-byte receive buffer and no reads: the small buffer fills quickly,
             // and from then on the data piles up in the server's own queue.
             bad = &t.add_ws(WsClientOptions{std::nullopt, 4096, false});
             bad->send(wire::Hello{"0.1"});
             bad->send(wire::JoinRoom{"Pit"});
             // The room's creator floods it (actor 3) with reliable messages it never reads.
             WsTestClient& sender = *t.ws_[0];
             // 3000 messages of 1000 bytes are about 3 MB, some ninety times the 32 KiB that may
             // be queued, which leaves ample room for what the kernel's buffers swallow.
             const std::vector<std::uint8_t> big(1000, 0x42);
             for (int i = 0; i < 3000; ++i) {
                 sender.send(wire::Match{1, 3, 0, 11, big});
                 // At i = 99, 199 and so on the other clients get to handle their traffic, and the
                 // flood stops as soon as the slow reader has been counted.
                 if (i % 100 == 99) {
                     t.poll_all();
                     if (t.server_.stats().websocket.slow_readers > 0) break;
                 }
             }
         },
         [](const server::ServerStats& s) { return s.websocket.slow_readers; }, 0},
    };
    return cases;
}

TEST_P(WebSocketBadInputTest, IsRefusedAndCountedAndNobodyElseNotices) {
    const BadInput& c = bad_inputs()[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(c.name);
    // A WebSocket player and an ENet player in one room.
    WsTestClient& mate = welcomed_ws();
    // SlowReader depends on two things here: it joins the room by the name "Pit", and it takes
    // this creator to be ws_[0], the first WebSocket client added.
    mate.send(wire::CreateRoom{"Pit", wire::RoomSettings{3, true, true}});
    ASSERT_TRUE(wait([&] { return mate.last<wire::RoomJoined>() != nullptr; }));
    TestClient& player = add_enet();
    player.client.connect("0.1");
    ASSERT_TRUE(wait([&] { return player.reports.connected == 1; }));
    // The room exists already, so this joins it. The check for a single room at the end would
    // catch a second one.
    player.client.join_or_create_room("Pit", RoomOptions{});
    ASSERT_TRUE(wait([&] { return player.client.in_room(); }));

    WsTestClient* bad = nullptr;
    c.act(*this, bad);
    ASSERT_NE(bad, nullptr);
    ASSERT_TRUE(wait([&] { return c.counter(server_.stats()) == 1; })) << c.name;
    if (c.close_code != 0) {
        // The counter can rise before the close frame has reached the client, so the close needs a
        // wait of its own.
        ASSERT_TRUE(wait([&] { return bad->closed(); }));
        EXPECT_EQ(bad->close_code(), c.close_code);
    }
    // upgraded() is set once in the constructor and stays true after a later close, so a refused
    // origin is the only case where it is false.
    EXPECT_EQ(bad->upgraded(), std::string(c.name) != "ForeignOrigin");

    // The others play on: a message each way, and nobody else was cut off.
    const std::size_t seen = player.reports.messages.size();
    mate.send(wire::Match{1, 0, 0, 21, {}});
    ASSERT_TRUE(wait([&] {
        // Searches only what came after `seen`, and for the code rather than a position, so other
        // traffic in the room cannot upset the check.
        return std::any_of(player.reports.messages.begin() + static_cast<std::ptrdiff_t>(seen),
                           player.reports.messages.end(), [](const MatchMessage& m) { return m.code == 21; });
    }));
    ASSERT_TRUE(player.client.send_message(22, {}, Delivery::Reliable));
    ASSERT_TRUE(wait([&] {
        const auto got = matches(mate);
        return std::any_of(got.begin(), got.end(), [](const wire::Match* m) { return m->code == 22; });
    }));
    EXPECT_TRUE(player.reports.lost.empty());
    EXPECT_FALSE(mate.closed());
    const server::ServerStats stats = server_.stats();
    // Checked again after the exchange: the mates' ordinary messages must not have raised the same
    // counter.
    EXPECT_EQ(c.counter(stats), 1u);
    EXPECT_EQ(stats.rooms, 1u);
}

// The upper end of Range is exclusive and comes from the table, so a new entry in bad_inputs()
// becomes a test without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, WebSocketBadInputTest, ::testing::Range(0, static_cast<int>(bad_inputs().size())),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(bad_inputs()[static_cast<std::size_t>(param.param)].name);
                         });

// The first line of the door's answer to a hand-written request.
std::string status_line(std::uint16_t port, const std::string& request) {
    namespace asio = boost::asio;
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), port});
    asio::write(socket, asio::buffer(request));
    // Room enough for the status lines expected here; the longest, for 101, has 32 characters. The
    // rest of the answer is not read.
    std::string answer(64, '\0');
    boost::system::error_code ec;
    // With an error code passed in, a closed connection gives n = 0 and an empty string instead of
    // an exception, so the caller's comparison reports the failure.
    const std::size_t n = socket.read_some(asio::buffer(answer), ec);
    answer.resize(n);
    return answer.substr(0, answer.find("\r\n"));
}

TEST_F(WebSocketDoorTest, AForeignOriginIsForbiddenAndAPlainRequestIsToldToUpgrade) {
    // Complete but for the Origin header and the closing blank line, which each use below appends.
    const std::string upgrade = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
    EXPECT_EQ(status_line(server_.ws_port(), upgrade + "Origin: https://elsewhere.example\r\n\r\n"),
              "HTTP/1.1 403 Forbidden");
    EXPECT_EQ(status_line(server_.ws_port(), upgrade + "Origin: " + kGameOrigin + "\r\n\r\n"),
              "HTTP/1.1 101 Switching Protocols");
    EXPECT_EQ(status_line(server_.ws_port(), "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"),
              "HTTP/1.1 426 Upgrade Required");
    const auto stats = server_.stats().websocket;
    EXPECT_EQ(stats.refused_origin, 1u);
    EXPECT_EQ(stats.refused_not_upgrade, 1u);
}

// Half-open TCP connections: never upgraded, or plain HTTP. The oldest go
// when the limit is reached, the rest when their time is up.
TEST_F(WebSocketDoorTest, HalfOpenUpgradesAreBoundedInNumberAndTime) {
    namespace asio = boost::asio;
    asio::io_context io;
    std::vector<asio::ip::tcp::socket> sockets;
    // Seven is the limit of four and three more. The sockets stay open in the vector, so it is the
    // door that ends them and not the client.
    for (int i = 0; i < 7; ++i) {
        sockets.emplace_back(io);
        sockets.back().connect({asio::ip::make_address("127.0.0.1"), server_.ws_port()});
    }
    ASSERT_TRUE(wait([&] {
        const auto s = server_.stats().websocket;
        return s.upgrades_dropped_over_limit == 3 && s.upgrading == 4;
    }));
    // Four and not seven: connections dropped over the limit are not counted as timed out too.
    ASSERT_TRUE(wait([&] {
        const auto s = server_.stats().websocket;
        return s.upgrade_timeouts == 4 && s.upgrading == 0;
    }));
    // And a player still gets in.
    WsTestClient& w = welcomed_ws();
    EXPECT_NE(w.last<wire::Welcome>(), nullptr);
}

}  // namespace
}  // namespace korvalin::net::testing

namespace korvalin::net::testing {
namespace {

// One address holds at most its share of connections; one that closes makes room.
TEST(WebSocketPerAddress, AnAddressOverItsShareIsTurnedAway) {
    server::ServerConfig config = ws_config();
    config.websocket.max_per_address = 2;
    LoopbackServer server(config);
    // Held by pointer so that the test can end this one connection with reset() while the second
    // stays open.
    auto first = std::make_unique<WsTestClient>(server.ws_port());
    WsTestClient second(server.ws_port());
    WsTestClient third(server.ws_port());
    EXPECT_TRUE(first->upgraded());
    EXPECT_TRUE(second.upgraded());
    EXPECT_FALSE(third.upgraded());
    EXPECT_EQ(server.stats().websocket.refused_per_address, 1u);
    first.reset();
    // The server learns of the close in its own time. Connecting the fourth client before the
    // session is gone could find the share still full.
    ASSERT_TRUE(pump_until([] {}, [&] { return server.stats().sessions == 1; }));
    WsTestClient fourth(server.ws_port());
    EXPECT_TRUE(fourth.upgraded());
}

// A node of two room hosts behind a front: a WebSocket client is handed on to
// a room host's WebSocket door, and a join of a room on the other host is
// handed on there with its ticket, as for ENet.
TEST(WebSocketNode, RedirectsNameTheRoomHostsWebSocketPorts) {
    server::NodeConfig config;
    config.host = ws_config();
    config.room_hosts = 2;
    std::string error;
    auto node = server::RoomNode::start(config, nullptr, &error);
    ASSERT_TRUE(node) << error;
    const auto hosts = node->room_host_addresses();
    // Also demands that the port differs from the host's ENet port, so a redirect that named the
    // wrong door would not pass.
    auto is_room_host_ws_port = [&](std::uint16_t port) {
        return std::any_of(hosts.begin(), hosts.end(), [&](const server::HostAddress& h) {
            return h.ws_port == port && h.ws_port != 0 && h.ws_port != h.port;
        });
    };

    TestClient kara(node->port());
    kara.client.set_nickname("Kara");
    kara.client.connect("0.1");
    // Earlier hops are kept, so `at` and the Redirect messages read through it stay valid when
    // another hop is added. The poll lambda captures the vector by reference and so covers hops
    // added later.
    std::vector<std::unique_ptr<WsTestClient>> hops;
    auto poll = [&] {
        kara.client.poll();
        for (auto& h : hops) h->poll();
    };
    ASSERT_TRUE(pump_until(poll, [&] { return kara.reports.connected == 1; }));
    kara.client.create_room("Duo", RoomOptions{2, true, true});
    ASSERT_TRUE(pump_until(poll, [&] { return kara.client.in_room(); }));

    // Follows redirects until the client is welcomed, then sends `then`.
    auto arrive = [&](std::uint16_t port, const std::optional<wire::ClientMessage>& then) -> WsTestClient& {
        // Makes a single hop. `then` goes out straight after Hello without waiting for Welcome,
        // and the caller looks for a Redirect and calls again if one came.
        hops.push_back(std::make_unique<WsTestClient>(port));
        WsTestClient& hop = *hops.back();
        hop.send(wire::Hello{"0.1"});
        if (then) hop.send(*then);
        return hop;
    };
    WsTestClient* at = &arrive(node->ws_port(), std::nullopt);
    ASSERT_TRUE(pump_until(poll, [&] { return at->last<wire::Redirect>() != nullptr; }));
    EXPECT_TRUE(is_room_host_ws_port(at->last<wire::Redirect>()->port));
    at = &arrive(at->last<wire::Redirect>()->port, wire::ClientMessage{wire::JoinRoom{"Duo"}});
    // Either answer is right: the front may have picked the host that holds "Duo", which joins the
    // client at once, or the other one, which redirects it with a ticket.
    ASSERT_TRUE(pump_until(poll, [&] { return at->last<wire::RoomJoined>() || at->last<wire::Redirect>(); }));
    if (const auto* to_room = at->last<wire::Redirect>()) {
        EXPECT_TRUE(is_room_host_ws_port(to_room->port));
        EXPECT_NE(to_room->ticket, 0u);
        at = &arrive(to_room->port, wire::ClientMessage{wire::Redeem{to_room->ticket}});
    }
    // Kara seeing one player enter proves that the client reached her room and not another of the
    // same name.
    ASSERT_TRUE(pump_until(poll, [&] { return at->last<wire::RoomJoined>() && kara.reports.entered.size() == 1; }));
    EXPECT_EQ(at->last<wire::RoomJoined>()->name, "Duo");
}

}  // namespace
}  // namespace korvalin::net::testing
