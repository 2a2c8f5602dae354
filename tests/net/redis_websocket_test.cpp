// WebSocket clients across nodes that share the room directory through a
// real Redis: a join of a room on the other node hands a WebSocket client to
// that node's WebSocket door, an ENet client to its UDP port, and the three
// play one room; a room on a host without a WebSocket door (or listed by a
// node that does not publish one) is refused to a WebSocket client at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "net_test_support.h"
#include "redis_test_server.h"
#include "server/redis_directory.h"
#include "server/room_node.h"
#include "ws_test_client.h"

namespace korvalin::net::testing {
namespace {

class RedisWebSocketNodes : public RedisTest {
protected:
    std::unique_ptr<server::RoomNode> node(std::shared_ptr<server::RoomDirectory> shared, bool websocket) {
        server::NodeConfig config;
        config.host = test_config();
        config.host.websocket.enabled = websocket;
        config.host.websocket.port = 0;
        std::string error;
        auto n = server::RoomNode::start(config, nullptr, &error, std::move(shared));
        if (!n) throw std::runtime_error(error);
        return n;
    }
};

TEST_F(RedisWebSocketNodes, AWebSocketClientIsHandedToTheOtherNodesWebSocketDoor) {
    auto on_a = directory("a");
    auto a = node(on_a, true);
    auto b = node(directory("b"), true);
    ASSERT_NE(b->ws_port(), 0);
    ASSERT_NE(b->ws_port(), b->port());

    TestClient bo(b->port());
    bo.client.set_nickname("Bo");
    bo.client.connect("0.1");
    std::vector<std::unique_ptr<WsTestClient>> hops;
    TestClient udp(a->port());
    udp.client.set_nickname("Udo");
    udp.client.connect("0.1");
    auto poll = [&] {
        bo.client.poll();
        udp.client.poll();
        for (auto& h : hops) h->poll();
    };
    ASSERT_TRUE(pump_until(poll, [&] { return bo.reports.connected == 1; }));
    bo.client.create_room("Fern", RoomOptions{3, true, true});
    ASSERT_TRUE(pump_until(poll, [&] { return bo.client.in_room(); }));
    // Node a has read node b's entry, with its WebSocket port.
    ASSERT_TRUE(pump_until(poll, [&] { return on_a->find("Fern").has_value(); }));
    EXPECT_EQ(on_a->find("Fern")->home.ws_port, b->ws_port());
    EXPECT_EQ(on_a->find("Fern")->home.port, b->port());

    // A WebSocket client of node a is told node b's WebSocket port and a ticket.
    hops.push_back(std::make_unique<WsTestClient>(a->ws_port()));
    WsTestClient& first = *hops.back();
    ASSERT_TRUE(first.upgraded());
    first.send(wire::Hello{"0.1"});
    first.send(wire::SetNickname{"Wanda"});
    first.send(wire::JoinRoom{"Fern"});
    ASSERT_TRUE(pump_until(poll, [&] { return first.last<wire::Redirect>() || first.last<wire::Refused>(); }));
    ASSERT_TRUE(first.last<wire::Redirect>());
    const wire::Redirect to = *first.last<wire::Redirect>();
    EXPECT_EQ(to.host, "127.0.0.1");
    EXPECT_EQ(to.port, b->ws_port());
    EXPECT_NE(to.ticket, 0u);

    hops.push_back(std::make_unique<WsTestClient>(to.port));
    WsTestClient& there = *hops.back();
    ASSERT_TRUE(there.upgraded());
    there.send(wire::Hello{"0.1"});
    there.send(wire::Redeem{to.ticket});
    ASSERT_TRUE(pump_until(poll, [&] { return there.last<wire::RoomJoined>() && bo.reports.entered.size() == 1; }));
    const wire::RoomJoined joined = *there.last<wire::RoomJoined>();
    EXPECT_EQ(joined.name, "Fern");
    EXPECT_EQ(joined.local_actor, 2);
    EXPECT_EQ(bo.reports.entered[0].nickname, "Wanda");

    // A used ticket is spent.
    hops.push_back(std::make_unique<WsTestClient>(to.port));
    WsTestClient& replay = *hops.back();
    replay.send(wire::Hello{"0.1"});
    replay.send(wire::Redeem{to.ticket});
    ASSERT_TRUE(pump_until(poll, [&] { return replay.last<wire::Refused>() != nullptr; }));
    EXPECT_EQ(replay.last<wire::Refused>()->reason, RefusalReason::InvalidArgument);

    // An ENet client of node a joining the same room goes to node b's UDP port.
    ASSERT_TRUE(pump_until(poll, [&] { return udp.reports.connected == 1; }));
    udp.client.join_room("Fern");
    ASSERT_TRUE(pump_until(poll, [&] { return udp.client.in_room() && bo.client.player_count() == 3; }));
    EXPECT_EQ(udp.client.local_actor(), 3);
    EXPECT_EQ(a->stats().redirects, 2u);

    // The WebSocket player's message reaches both ENet players ...
    const std::vector<std::uint8_t> payload{7, 7};
    there.send(wire::Match{2, 0, 0, 1, payload});
    ASSERT_TRUE(pump_until(poll, [&] { return !bo.reports.messages.empty() && !udp.reports.messages.empty(); }));
    EXPECT_EQ(bo.reports.messages[0].sender, 2);
    EXPECT_EQ(udp.reports.messages[0].payload, payload);
    // ... and an ENet player's reaches the WebSocket one.
    ASSERT_TRUE(udp.client.send_message(1, payload, Delivery::Reliable));
    ASSERT_TRUE(pump_until(poll, [&] {
        const auto* m = there.last<wire::Match>();
        return m && m->from == 3;
    }));
}

TEST_F(RedisWebSocketNodes, ARoomOnAHostWithoutAWebSocketDoorIsRefusedToAWebSocketClient) {
    auto on_a = directory("a");
    auto a = node(on_a, true);
    auto plain = node(directory("plain"), false);

    TestClient cy(plain->port());
    cy.client.connect("0.1");
    ASSERT_TRUE(pump_until([&] { cy.client.poll(); }, [&] { return cy.reports.connected == 1; }));
    cy.client.create_room("Moor", RoomOptions{});
    ASSERT_TRUE(pump_until([&] { cy.client.poll(); }, [&] { return cy.client.in_room(); }));
    // An entry as a node that knows no WebSocket door writes it: no port after the host.
    ASSERT_TRUE(redis_command(redis_.port(), {"SET", "korvalin:node:older", "1", "EX", "30"}));
    ASSERT_TRUE(redis_command(redis_.port(), {"HSET", "korvalin:rooms:older", "Alt", "1\n2\n3\n0\n47999\n127.0.0.1"}));
    ASSERT_TRUE(redis_command(redis_.port(), {"HSET", "korvalin:names", "Alt", "older"}));
    ASSERT_TRUE(pump_until([&] { cy.client.poll(); },
                           [&] { return on_a->find("Moor").has_value() && on_a->find("Alt").has_value(); }));
    EXPECT_EQ(on_a->find("Moor")->home.ws_port, 0);
    EXPECT_EQ(on_a->find("Alt")->home.port, 47999);
    EXPECT_EQ(on_a->find("Alt")->home.ws_port, 0);

    for (const char* room : {"Moor", "Alt"}) {
        SCOPED_TRACE(room);
        WsTestClient w(a->ws_port());
        ASSERT_TRUE(w.upgraded());
        w.send(wire::Hello{"0.1"});
        w.send(wire::JoinRoom{room});
        ASSERT_TRUE(pump_until([&] { w.poll(); }, [&] { return w.last<wire::Refused>() || w.last<wire::Redirect>(); }));
        ASSERT_TRUE(w.last<wire::Refused>());
        EXPECT_EQ(w.last<wire::Refused>()->reason, RefusalReason::ServerBusy);
        EXPECT_FALSE(w.closed());
    }
    EXPECT_EQ(a->stats().redirects, 0u);
}

}  // namespace
}  // namespace korvalin::net::testing
