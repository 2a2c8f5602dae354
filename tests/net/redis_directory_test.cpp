// Nodes sharing the room directory through a real Redis: a client of one
// node lists the rooms of the other and is handed on to it to join; a node
// killed outright drops out of the directory within a few seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "net_test_support.h"
#include "redis_test_server.h"
#include "server/redis_directory.h"
#include "server/room_node.h"

namespace korvalin::net::testing {
namespace {

class RedisNodes : public RedisTest {
protected:
    std::unique_ptr<server::RoomNode> node(std::shared_ptr<server::RoomDirectory> shared) {
        server::NodeConfig config;
        config.host = test_config();
        std::string error;
        auto n = server::RoomNode::start(config, nullptr, &error, std::move(shared));
        if (!n) throw std::runtime_error(error);
        return n;
    }
};

// Looks only at the newest list, so a room that has since vanished does not count, and before the
// first update the answer is false.
bool lists(const Recorder& r, const std::string& name) {
    if (r.room_lists.empty()) return false;
    const auto& list = r.room_lists.back();
    return std::any_of(list.begin(), list.end(), [&](const RoomInfo& room) { return room.name == name; });
}

TEST_F(RedisNodes, AClientOfOneNodeListsAndJoinsARoomOfTheOther) {
    auto a = node(directory("a"));
    auto b = node(directory("b"));
    TestClient on_a(a->port());
    TestClient on_b(b->port());
    TestClient late(a->port());
    // All three clients are polled together, because most waits below depend on what another
    // client has done.
    auto poll = [&] {
        on_a.client.poll();
        on_b.client.poll();
        late.client.poll();
    };
    on_a.client.set_nickname("Ana");
    on_b.client.set_nickname("Bo");
    for (TestClient* c : {&on_a, &on_b, &late}) c->client.connect("0.1");
    ASSERT_TRUE(pump_until(poll,
                           [&] { return on_a.reports.connected && on_b.reports.connected && late.reports.connected; }));
    on_a.client.join_lobby();
    late.client.join_lobby();
    on_b.client.create_room("Fern", RoomOptions{});
    ASSERT_TRUE(pump_until(poll, [&] { return on_b.client.in_room() && on_a.client.in_lobby(); }));
    // The room was created on node b, so its appearance in this client's list shows that node a
    // read it from the shared directory.
    ASSERT_TRUE(pump_until(poll, [&] { return lists(on_a.reports, "Fern"); }));

    // A name held on the other node is taken here too.
    late.client.create_room("Fern", RoomOptions{});
    ASSERT_TRUE(pump_until(poll, [&] { return !late.reports.refusals.empty(); }));
    EXPECT_EQ(late.reports.refusals[0].reason, RefusalReason::RoomNameTaken);

    on_a.client.join_room("Fern");
    // Waits for both ends: the joiner must be in the room, and the client on node b must have
    // counted the newcomer.
    ASSERT_TRUE(pump_until(poll, [&] { return on_a.client.in_room() && on_b.client.player_count() == 2; }));
    // Bo created the room and is listed first, so Ana, the second to enter, gets actor number 2.
    EXPECT_EQ(on_a.client.local_actor(), 2);
    ASSERT_EQ(on_a.client.players().size(), 2u);
    EXPECT_EQ(on_a.client.players()[0].nickname, "Bo");
    ASSERT_EQ(on_b.reports.entered.size(), 1u);
    EXPECT_EQ(on_b.reports.entered[0].nickname, "Ana");
    // Exactly one redirect, from Ana's join; the create that was refused before it must not add to
    // the count.
    EXPECT_EQ(a->stats().redirects, 1u);
    // The count changed on node b shows on node a's list; full, it is refused at once.
    ASSERT_TRUE(pump_until(poll, [&] {
        if (late.reports.room_lists.empty()) return false;
        const auto& list = late.reports.room_lists.back();
        return std::any_of(list.begin(), list.end(),
                           [](const RoomInfo& r) { return r.name == "Fern" && r.player_count == 2; });
    }));
    late.client.join_room("Fern");
    // Refusals accumulate, so the name clash is still at index 0 and the new one is expected at
    // index 1.
    ASSERT_TRUE(pump_until(poll, [&] { return late.reports.refusals.size() == 2; }));
    EXPECT_EQ(late.reports.refusals[1].reason, RefusalReason::RoomFull);
}

TEST_F(RedisNodes, ANodeKilledOutrightDropsOutOfTheDirectory) {
    // The test holds the same directory object that node a uses, so find() shows what that node
    // sees.
    auto survivor = directory("survivor");
    auto a = node(survivor);
    const std::uint16_t port = free_tcp_port();  // TCP and UDP ports are apart; this one is free enough to try
    // The node runs as a separate process so that SIGKILL can end it without any chance to tidy up
    // its entries; a node on a thread of this process could not be killed that way.
    const pid_t doomed = spawn_program({KORVALIN_SERVER_PROGRAM, "--port", std::to_string(port), "--redis",
                                        "127.0.0.1:" + std::to_string(redis_.port()), "--node-id", "doomed",
                                        "--run-seconds", "60"},
                                       redis_.folder() / "doomed.log");
    ASSERT_GT(doomed, 0);
    RawClient creator(port);
    ASSERT_TRUE(pump_until([&] { creator.poll(); }, [&] { return creator.connected(); }));
    // Both messages travel reliably on channel 0, where ENet keeps the order, so the greeting
    // arrives before the request to create the room.
    creator.send(wire::Hello{"0.1"});
    creator.send(wire::CreateRoom{"Weg", {2, true, true}});
    ASSERT_TRUE(pump_until([&] { creator.poll(); }, [&] { return creator.last<wire::RoomJoined>() != nullptr; }));
    // Nothing needs polling here, since the condition asks the directory itself.
    ASSERT_TRUE(pump_until([] {}, [&] { return survivor->find("Weg").has_value(); }));

    ::kill(doomed, SIGKILL);
    ::waitpid(doomed, nullptr, 0);
    // Timing starts after waitpid has returned, when the process is certain to be gone.
    const auto killed = std::chrono::steady_clock::now();
    // Its key lapses after 3 s; the survivor reads the directory four times a second.
    ASSERT_TRUE(pump_until([] {}, [&] { return !survivor->find("Weg").has_value(); }, std::chrono::seconds(8)));
    const double gone_after_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
    // Stores the time with the test's results in whole milliseconds, so 3.2 s is recorded as 3200.
    RecordProperty("dropped_after_ms", static_cast<int>(gone_after_s * 1000));
    std::printf("the killed node's room left the directory %.2f s after SIGKILL\n", gone_after_s);

    // Its room's name is free again.
    TestClient client(a->port());
    client.client.connect("0.1");
    ASSERT_TRUE(pump_until([&] { client.client.poll(); }, [&] { return client.reports.connected == 1; }));
    // A leftover entry would get this request refused as a taken name, as in the test above, and
    // the wait for in_room() would run out.
    client.client.create_room("Weg", RoomOptions{});
    ASSERT_TRUE(pump_until([&] { client.client.poll(); }, [&] { return client.client.in_room(); }));
}

}  // namespace
}  // namespace korvalin::net::testing
