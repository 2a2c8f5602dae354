// The game's own room client over WebSocket (the transport the browser game
// uses, here on Boost.Beast) against the service's WebSocket door on
// loopback: the same operations and reports as over ENet, in one room with
// an ENet player, and the disconnects that close frames carry.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <memory>
#include <string>
#include <vector>

#include "net_test_support.h"
#include "platform/net/websocket/close_codes.h"
#include "platform/net/websocket/websocket_room_client.h"
#include "server/room_node.h"

namespace korvalin::net::testing {
namespace {

server::ServerConfig door_config() {
    server::ServerConfig config = test_config();
    config.websocket.enabled = true;
    config.websocket.port = 0;
    return config;
}

// The game's client on WebSocket with a recorder attached.
struct WsGameClient {
    explicit WsGameClient(std::uint16_t ws_port) {
        ClientSettings settings;
        settings.server_port = ws_port;
        settings.host_service_when_alone = false;
        client = make_websocket_room_client(settings);
        client->add_listener(reports);
    }
    ~WsGameClient() { client->remove_listener(reports); }
    std::unique_ptr<RoomClient> client;
    Recorder reports;
};

class WebSocketClientTest : public ::testing::Test {
protected:
    WebSocketClientTest() : server_(door_config()) {}

    WsGameClient& add_ws() {
        ws_.push_back(std::make_unique<WsGameClient>(server_.ws_port()));
        return *ws_.back();
    }
    TestClient& add_enet() {
        enet_.push_back(std::make_unique<TestClient>(server_.port()));
        return *enet_.back();
    }
    bool wait(const std::function<bool()>& done) {
        return pump_until(
            [this] {
                for (auto& c : enet_) c->client.poll();
                for (auto& w : ws_) w->client->poll();
            },
            done);
    }
    // Connected and in the lobby, whichever transport it has.
    void into_lobby(RoomClient& client, Recorder& reports) {
        client.connect("0.1");
        ASSERT_TRUE(wait([&] { return reports.connected == 1; }));
        client.join_lobby();
        ASSERT_TRUE(wait([&] { return reports.lobby_joined == 1 && !reports.room_lists.empty(); }));
    }

    LoopbackServer server_;
    std::vector<std::unique_ptr<TestClient>> enet_;
    std::vector<std::unique_ptr<WsGameClient>> ws_;
};

TEST_F(WebSocketClientTest, AWebSocketAndAnEnetPlayerCreateListJoinRelayAndLeave) {
    ASSERT_NE(server_.ws_port(), 0);
    WsGameClient& ws = add_ws();
    TestClient& enet = add_enet();
    into_lobby(*ws.client, ws.reports);
    into_lobby(enet.client, enet.reports);

    // The browser's side creates; the desktop's side finds it listed and joins.
    ws.client->set_nickname("Wim");
    ws.client->create_room("Bridge", RoomOptions{});
    ASSERT_TRUE(wait([&] { return ws.client->in_room(); }));
    EXPECT_EQ(ws.client->local_actor(), 1);
    EXPECT_TRUE(ws.client->is_master_client());
    ASSERT_TRUE(wait([&] {
        const auto& lists = enet.reports.room_lists;
        return lists.back().size() == 1 && lists.back()[0].name == "Bridge" && lists.back()[0].player_count == 1;
    }));
    enet.client.set_nickname("Dora");
    enet.client.join_room("Bridge");
    ASSERT_TRUE(wait([&] { return enet.client.in_room() && ws.reports.entered.size() == 1; }));
    EXPECT_EQ(ws.reports.entered[0], (Player{2, "Dora"}));
    ASSERT_EQ(enet.client.players().size(), 2u);
    EXPECT_EQ(enet.client.players()[0], (Player{1, "Wim"}));
    EXPECT_EQ(ws.client->player_count(), 2);

    // Objects and messages cross both ways, whatever delivery was asked for.
    const std::uint8_t tower[] = {1, 2, 3};
    const ObjectId mine = ws.client->instantiate("Tower", tower);
    ASSERT_NE(mine, 0u);
    ASSERT_TRUE(wait([&] { return enet.reports.instantiated.size() == 1; }));
    EXPECT_EQ(enet.reports.instantiated[0].owner, 1);
    EXPECT_EQ(enet.reports.instantiated[0].data, (std::vector<std::uint8_t>{1, 2, 3}));
    const std::uint8_t beat[] = {7};
    ASSERT_TRUE(ws.client->send_message(1, beat, Delivery::Unreliable, mine));
    ASSERT_TRUE(ws.client->send_message(5, beat, Delivery::Reliable, mine));
    ASSERT_TRUE(enet.client.send_message(2, beat, Delivery::Unreliable));
    ASSERT_TRUE(enet.client.send_message(6, beat, Delivery::Reliable, 0, 1));
    ASSERT_TRUE(wait([&] { return enet.reports.messages.size() == 2 && ws.reports.messages.size() == 2; }));
    EXPECT_EQ(enet.reports.messages[0].code, 1);
    EXPECT_EQ(enet.reports.messages[1].code, 5);
    EXPECT_EQ(enet.reports.messages[1].object, mine);
    EXPECT_EQ(enet.reports.messages[1].sender, 1);
    EXPECT_EQ(ws.reports.messages[0].code, 2);
    EXPECT_EQ(ws.reports.messages[1].code, 6);
    EXPECT_EQ(ws.reports.messages[1].sender, 2);
    EXPECT_EQ(ws.reports.messages[1].payload, (std::vector<std::uint8_t>{7}));

    // The master's scene load reaches the other transport.
    ws.client->load_scene_for_room("Game");
    ASSERT_TRUE(wait([&] { return enet.reports.scene_loads.size() == 1; }));
    EXPECT_EQ(enet.reports.scene_loads[0], (std::pair<std::string, int>{"Game", 1}));

    // The WebSocket player leaves: the ENet player is master, the object is gone.
    ws.client->leave_room();
    ASSERT_TRUE(wait([&] { return ws.reports.rooms_left == 1 && enet.reports.left.size() == 1; }));
    EXPECT_EQ(enet.reports.left[0].actor, 1);
    EXPECT_TRUE(enet.client.is_master_client());
    ASSERT_TRUE(wait([&] { return enet.reports.destroyed.size() == 1; }));
    EXPECT_EQ(enet.reports.destroyed[0], mine);

    // And joins again, into the room the ENet player now holds, by join-or-create.
    ws.client->join_lobby();
    ASSERT_TRUE(wait([&] { return ws.client->in_lobby(); }));
    ws.client->join_or_create_room("Bridge", RoomOptions{});
    ASSERT_TRUE(wait([&] { return ws.client->in_room() && enet.reports.entered.size() == 1; }));
    EXPECT_EQ(ws.client->local_actor(), 3);
    EXPECT_EQ(ws.client->master_actor(), 2);
    EXPECT_EQ(ws.client->room_scene(), "Game");

    // A disconnect is seen at once by the room, as over ENet.
    ws.client->disconnect();
    ASSERT_TRUE(wait([&] { return enet.reports.left.size() == 2; }));
    EXPECT_EQ(ws.reports.lost, (std::vector<DisconnectReason>{DisconnectReason::ClientLeft}));
}

TEST_F(WebSocketClientTest, TheServersReasonForClosingIsReported) {
    WsGameClient& ws = add_ws();
    ws.client->connect("9.9");
    ASSERT_TRUE(wait([&] { return !ws.reports.lost.empty(); }));
    EXPECT_EQ(ws.reports.connected, 0);
    ASSERT_EQ(ws.reports.refusals.size(), 1u);
    EXPECT_EQ(ws.reports.refusals[0].reason, RefusalReason::GameVersionMismatch);
    EXPECT_EQ(ws.reports.lost[0], DisconnectReason::GameVersionMismatch);
    EXPECT_EQ(ws.client->state(), ClientState::Disconnected);
}

TEST_F(WebSocketClientTest, NoServerAtTheAddressIsReportedAsNoAnswer) {
    // A port that was free a moment ago and has nobody listening now.
    std::uint16_t port = 0;
    {
        boost::asio::io_context io;
        boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
        port = probe.local_endpoint().port();
    }
    auto lonely = std::make_unique<WsGameClient>(port);
    lonely->client->connect("0.1");
    ASSERT_TRUE(pump_until([&] { lonely->client->poll(); }, [&] { return !lonely->reports.lost.empty(); }));
    EXPECT_EQ(lonely->reports.lost[0], DisconnectReason::ConnectFailed);
    EXPECT_EQ(lonely->client->state(), ClientState::Disconnected);
    // It can try again later, as the lobby's way back does.
    lonely->client->connect("0.1");
    ASSERT_TRUE(pump_until([&] { lonely->client->poll(); }, [&] { return lonely->reports.lost.size() == 2; }));
}

// Behind a front with two room hosts the WebSocket client follows the
// hand-overs, to a room host's door and then with a ticket to the room's
// host, as the ENet client does: the game hears of one connection and one room.
TEST(WebSocketClientNode, HandOversToOtherRoomHostsAreFollowedUnseen) {
    server::NodeConfig config;
    config.host = door_config();
    config.room_hosts = 2;
    std::string error;
    auto node = server::RoomNode::start(config, nullptr, &error);
    ASSERT_TRUE(node) << error;

    // Two ENet players take a room host each, with a room on each.
    TestClient kara(node->port());
    TestClient ole(node->port());
    WsGameClient wim(node->ws_port());
    auto poll = [&] {
        kara.client.poll();
        ole.client.poll();
        wim.client->poll();
    };
    kara.client.connect("0.1");
    ole.client.connect("0.1");
    ASSERT_TRUE(pump_until(poll, [&] { return kara.reports.connected == 1 && ole.reports.connected == 1; }));
    kara.client.create_room("Nord", RoomOptions{});
    ole.client.create_room("Sued", RoomOptions{});
    ASSERT_TRUE(pump_until(poll, [&] { return kara.client.in_room() && ole.client.in_room(); }));

    // Whichever host the front hands the WebSocket player to, one of the rooms is on the other.
    wim.client->connect("0.1");
    ASSERT_TRUE(pump_until(poll, [&] { return wim.reports.connected == 1; }));
    for (const char* room : {"Nord", "Sued"}) {
        wim.client->join_room(room);
        ASSERT_TRUE(pump_until(poll, [&] { return wim.client->in_room(); })) << room;
        EXPECT_EQ(wim.client->room_name(), room);
        EXPECT_EQ(wim.client->local_actor(), 2);
        wim.client->leave_room();
        ASSERT_TRUE(pump_until(poll, [&] { return !wim.client->in_room() && wim.client->is_connected_to_master(); }));
    }
    EXPECT_EQ(wim.reports.connected, 1) << "the moves are no news to the game";
    EXPECT_EQ(wim.reports.rooms_joined, 2);
    EXPECT_TRUE(wim.reports.lost.empty());
    // The front handed on all three, and a room host handed the WebSocket player to the other.
    std::uint64_t redirects = 0;
    for (const auto& host : node->report()) redirects += host.stats.redirects;
    EXPECT_GE(redirects, 4u);
}

TEST(WebSocketCloseCodes, ReasonsTravelAsFourThousandPlusTheReason) {
    struct Case {
        int code;
        DisconnectReason reason;
    };
    const Case cases[] = {
        {4001, DisconnectReason::ClientLeft},         {4003, DisconnectReason::GameVersionMismatch},
        {4012, DisconnectReason::ServerFull},         {1000, DisconnectReason::ConnectionTimedOut},
        {1006, DisconnectReason::ConnectionTimedOut}, {4000, DisconnectReason::ConnectionTimedOut},
        {4100, DisconnectReason::ConnectionTimedOut}, {4101, DisconnectReason::ConnectionTimedOut},
    };
    for (const Case& c : cases) EXPECT_EQ(reason_of_close_code(c.code), c.reason) << c.code;
    EXPECT_EQ(close_code_for(DisconnectReason::ClientLeft), 4001);
    EXPECT_EQ(websocket_url("127.0.0.1", 47411), "ws://127.0.0.1:47411/");
    EXPECT_EQ(websocket_url("::1", 9), "ws://[::1]:9/");
    EXPECT_EQ(websocket_url("play.example.org", 443, true), "wss://play.example.org:443/");
}

}  // namespace
}  // namespace korvalin::net::testing
