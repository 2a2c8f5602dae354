// Nodes whose Redis goes away: restarted empty, or stalled past the command
// timeout. The nodes say so, play on with their own rooms, refuse the joins
// that need another node with the reason, and once Redis answers again
// publish their keys and rooms again, so joins across nodes work as before.
// A room host's calls to the directory never wait on Redis.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "net_test_support.h"
#include "redis_test_server.h"
#include "server/redis_directory.h"
#include "server/room_node.h"

namespace korvalin::net::testing {
namespace {

// The log lines of one node, from any thread.
class NodeLog {
public:
    server::RedisSettings settings;
    net::LogSink sink() {
        return [this](LogSeverity, std::string_view text) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(text);
        };
    }
    int count(std::string_view text) const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        }));
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

constexpr std::string_view kLost = "lost Redis at";
constexpr std::string_view kBack = "answers again";

// Two nodes sharing one Redis, each with its log.
struct TwoNodes {
    NodeLog log_a, log_b;
    std::shared_ptr<server::RedisDirectory> dir_a, dir_b;
    std::unique_ptr<server::RoomNode> a, b;
};

class RedisOutage : public RedisTest {
protected:
    std::shared_ptr<server::RedisDirectory> directory(const std::string& node, NodeLog& log) {
        return RedisTest::directory(node, log.sink());
    }
    // Starts nodes "a" and "b" in place: each directory logs to its member of `n`.
    void start(TwoNodes& n) {
        n.dir_a = directory("a", n.log_a);
        n.dir_b = directory("b", n.log_b);
        n.a = node(n.dir_a);
        n.b = node(n.dir_b);
    }
    std::unique_ptr<server::RoomNode> node(std::shared_ptr<server::RoomDirectory> shared, int room_hosts = 1) {
        server::NodeConfig config;
        config.host = test_config();
        config.room_hosts = room_hosts;
        std::string error;
        auto n = server::RoomNode::start(config, nullptr, &error, std::move(shared));
        if (!n) throw std::runtime_error(error);
        return n;
    }
    std::string ask(const std::vector<std::string>& words) { return redis_command(redis_.port(), words).value_or(""); }
    // Both nodes' keys and the room's entries are in Redis.
    bool published(const std::string& room, const std::string& holder) {
        return ask({"EXISTS", "korvalin:node:a"}) == "1" && ask({"EXISTS", "korvalin:node:b"}) == "1" &&
               ask({"HGET", "korvalin:names", room}) == holder &&
               !ask({"HGET", "korvalin:rooms:" + holder, room}).empty();
    }
};

TEST_F(RedisOutage, NodesComeBackAfterARestartAndPlayOnMeanwhile) {
    TwoNodes n;
    start(n);
    TestClient host(n.b->port());
    TestClient guest(n.a->port());
    TestClient local_one(n.a->port()), local_two(n.a->port());
    auto poll = [&] {
        for (TestClient* c : {&host, &guest, &local_one, &local_two}) c->client.poll();
    };
    for (TestClient* c : {&host, &guest, &local_one, &local_two}) c->client.connect("0.1");
    ASSERT_TRUE(pump_until(poll, [&] {
        return host.reports.connected && guest.reports.connected && local_one.reports.connected &&
               local_two.reports.connected;
    }));
    // Many rooms came and went before this one.
    ASSERT_EQ(ask({"INCRBY", "korvalin:order", "100"}), "100");
    host.client.create_room("Fern", RoomOptions{});
    ASSERT_TRUE(pump_until(poll, [&] { return host.client.in_room() && n.dir_a->find("Fern").has_value(); }));

    redis_.stop();
    ASSERT_TRUE(pump_until(poll, [&] { return n.log_a.count(kLost) == 1 && n.log_b.count(kLost) == 1; }))
        << "the nodes did not notice Redis gone";
    // Without Redis a node lists only its own rooms...
    EXPECT_FALSE(n.dir_a->find("Fern").has_value());
    // ...plays on with them...
    local_one.client.create_room("Kiln", RoomOptions{});
    ASSERT_TRUE(pump_until(poll, [&] { return local_one.client.in_room(); }));
    local_two.client.join_room("Kiln");
    ASSERT_TRUE(pump_until(poll, [&] { return local_two.client.in_room() && local_one.client.player_count() == 2; }));
    // ...and refuses a join that needs another node, saying why.
    guest.client.join_room("Fern");
    ASSERT_TRUE(pump_until(poll, [&] { return !guest.reports.refusals.empty(); }));
    EXPECT_NE(guest.reports.refusals[0].text.find("out of reach"), std::string::npos) << guest.reports.refusals[0].text;
    EXPECT_FALSE(guest.client.in_room());

    // Redis comes back empty on the same port: keys, names and rooms return.
    ASSERT_TRUE(redis_.start());
    ASSERT_TRUE(pump_until(
        poll, [&] { return n.log_a.count(kBack) == 1 && n.log_b.count(kBack) == 1; }, std::chrono::seconds(10)))
        << "the nodes did not reach Redis again";
    ASSERT_TRUE(pump_until(poll, [&] { return published("Fern", "b") && published("Kiln", "a"); }));
    ASSERT_TRUE(pump_until(poll, [&] { return n.dir_a->find("Fern") && n.dir_b->find("Kiln"); }));

    // The two players of "Kiln" still play.
    ASSERT_TRUE(local_one.client.send_message(7, {}, Delivery::Reliable));
    ASSERT_TRUE(pump_until(poll, [&] { return local_two.reports.messages.size() == 1; }));

    // Rooms made after the restart are listed after those made before.
    local_one.client.leave_room();
    ASSERT_TRUE(pump_until(poll, [&] { return !local_one.client.in_room(); }));
    local_one.client.create_room("Weir", RoomOptions{});
    ASSERT_TRUE(pump_until(poll, [&] { return local_one.client.in_room() && n.dir_b->find("Weir"); }));
    const auto listed = n.dir_b->list(10);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed.back().name, "Weir");

    // A join across nodes works again: its ticket is stored and redeemed.
    guest.client.join_room("Fern");
    ASSERT_TRUE(pump_until(poll, [&] { return guest.client.in_room() && host.client.player_count() == 2; }));
    // Each loss and each recovery is said once.
    EXPECT_EQ(n.log_a.count(kLost), 1);
    EXPECT_EQ(n.log_b.count(kBack), 1);
}

TEST_F(RedisOutage, NodesComeBackAfterAThreeSecondStallAndRelayThroughIt) {
    TwoNodes n;
    start(n);
    TestClient host(n.b->port());
    TestClient guest(n.a->port());
    TestClient one(n.a->port()), two(n.a->port()), maker(n.a->port());
    auto poll = [&] {
        for (TestClient* c : {&host, &guest, &one, &two, &maker}) c->client.poll();
    };
    for (TestClient* c : {&host, &guest, &one, &two, &maker}) c->client.connect("0.1");
    ASSERT_TRUE(pump_until(poll, [&] {
        return host.reports.connected && guest.reports.connected && one.reports.connected && two.reports.connected &&
               maker.reports.connected;
    }));
    host.client.create_room("Fern", RoomOptions{});
    one.client.create_room("Kiln", RoomOptions{});
    ASSERT_TRUE(pump_until(poll, [&] { return host.client.in_room() && one.client.in_room(); }));
    two.client.join_room("Kiln");
    ASSERT_TRUE(pump_until(poll, [&] { return two.client.in_room() && n.dir_a->find("Fern").has_value(); }));

    redis_.stall(3.0);
    // While Redis sleeps, rooms are made and the relay goes on, on the same host.
    maker.client.create_room("Moor", RoomOptions{});
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(one.client.send_message(7, {}, Delivery::Reliable));
    ASSERT_TRUE(pump_until(poll, [&] { return maker.client.in_room() && two.reports.messages.size() == 5; }));
    EXPECT_TRUE(redis_.stalled()) << "the relay waited for Redis";

    redis_.wait_stall_over();
    ASSERT_TRUE(pump_until(
        poll, [&] { return n.log_a.count(kBack) == 1 && n.log_b.count(kBack) == 1; }, std::chrono::seconds(10)))
        << "the nodes did not reach Redis again";
    EXPECT_EQ(n.log_a.count(kLost), 1);
    ASSERT_TRUE(pump_until(poll, [&] { return published("Fern", "b") && published("Moor", "a"); }));
    guest.client.join_room("Fern");
    ASSERT_TRUE(pump_until(poll, [&] { return guest.client.in_room() && host.client.player_count() == 2; }));
}

TEST_F(RedisOutage, TheRoomHostsOfOneNodeHandClientsOnWithoutRedis) {
    NodeLog log;
    auto shared = directory("a", log);
    auto a = node(shared, 2);
    TestClient kara(a->port()), ole(a->port());
    auto poll = [&] {
        kara.client.poll();
        ole.client.poll();
    };
    kara.client.connect("0.1");
    ole.client.connect("0.1");
    ASSERT_TRUE(pump_until(poll, [&] { return kara.reports.connected && ole.reports.connected; }));
    redis_.stop();
    ASSERT_TRUE(pump_until(poll, [&] { return log.count(kLost) == 1; }));
    // The front put them on different hosts; Ole is handed on to Kara's.
    kara.client.create_room("Kiln", RoomOptions{});
    ASSERT_TRUE(pump_until(poll, [&] { return kara.client.in_room(); }));
    ole.client.join_room("Kiln");
    ASSERT_TRUE(pump_until(poll, [&] { return ole.client.in_room() && kara.client.player_count() == 2; }));
    std::uint64_t handed_on = 0;
    for (const auto& host : a->report())
        if (host.role == "room host") handed_on += host.stats.redirects;
    EXPECT_EQ(handed_on, 1u);
    EXPECT_TRUE(ole.reports.refusals.empty());
}

TEST_F(RedisOutage, NoDirectoryCallOfARoomHostWaitsForAStalledRedis) {
    NodeLog log;
    auto d = directory("a", log);
    server::DirectoryRoom room{"Fern", wire::RoomSettings{2, true, true}, 0, server::HostAddress{"127.0.0.1", 4000}};
    ASSERT_TRUE(d->claim(room));
    ASSERT_TRUE(pump_until([] {}, [&] { return !ask({"HGET", "korvalin:rooms:a", "Fern"}).empty(); }));

    // Shorter than the command timeout a host once waited out in full.
    redis_.stall(0.9);
    ASSERT_TRUE(redis_.stalled());
    room.name = "Moor";
    EXPECT_TRUE(d->claim(room));
    EXPECT_FALSE(d->claim(room));
    d->update("Fern", 2);
    EXPECT_TRUE(d->find("Moor").has_value());
    EXPECT_EQ(d->list(10).size(), 2u);
    d->release("Moor");
    const std::uint64_t ticket = d->issue(server::Ticket{Operation::JoinRoom, "Fern", "Ana"}, 0);
    EXPECT_NE(ticket, 0u);
    EXPECT_TRUE(redis_.stalled()) << "a directory call waited for Redis";
}

}  // namespace
}  // namespace korvalin::net::testing
