// A node of several room hosts behind a front: clients are spread over the
// hosts, every host lists every room, and a join of a room on another host
// is handed on with a one-time ticket, the nickname and the limits intact.
#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <memory>
#include <string>

#include "net_test_support.h"
#include "server/room_node.h"

namespace korvalin::net::testing {
namespace {

// Each test starts a real node in the test process and drives it with clients on its ports,
// passing pump_until a lambda that polls every client involved and a condition to wait for.
// TestClient goes in through the front and records what it reported; the ticket test instead
// speaks raw wire messages straight to the room hosts. What the clients were told is then held
// against node->report(), which has the front at index 0 and the room hosts after it, and against
// the shared directory. A failed start throws, and a max_sessions of 0 keeps the limit from
// test_config.
std::unique_ptr<server::RoomNode> start_node(int room_hosts, bool pin_hosts = false, std::size_t max_sessions = 0) {
    server::NodeConfig config;
    config.host = test_config();
    if (max_sessions != 0) config.host.max_sessions = max_sessions;
    config.room_hosts = room_hosts;
    config.pin_hosts = pin_hosts;
    std::string error;
    auto node = server::RoomNode::start(config, nullptr, &error);
    if (!node) throw std::runtime_error("room node did not start: " + error);
    return node;
}

// Looks only at the newest list, so an older one with the right count does not satisfy a wait.
// Before the first list arrives the answer is false, which also keeps back() off an empty vector.
bool lists_room(const Recorder& r, const std::string& name, int players) {
    if (r.room_lists.empty()) return false;
    const auto& list = r.room_lists.back();
    return std::any_of(list.begin(), list.end(),
                       [&](const RoomInfo& room) { return room.name == name && room.player_count == players; });
}

// Three clients on three hosts make sure that Ole's join has to cross from one host to another,
// while third stays behind as an observer on a host of its own.
TEST(RoomNode, AJoinOnAnotherHostIsHandedOnWithNicknamesAndLimitsKept) {
    auto node = start_node(3);
    ASSERT_EQ(node->room_host_addresses().size(), 3u);
    TestClient kara(node->port());
    TestClient ole(node->port());
    TestClient third(node->port());
    auto poll = [&] {
        kara.client.poll();
        ole.client.poll();
        third.client.poll();
    };
    kara.client.set_nickname("Kara");
    ole.client.set_nickname("Ole");
    for (TestClient* c : {&kara, &ole, &third}) c->client.connect("0.1");
    ASSERT_TRUE(pump_until(poll,
                           [&] { return kara.reports.connected && ole.reports.connected && third.reports.connected; }));
    // The front handed each on: one report each, nobody stays on the front.
    EXPECT_EQ(kara.reports.connected + ole.reports.connected + third.reports.connected, 3);
    // Three room hosts and the front give four entries, so the loop over room hosts starts at 1.
    // One session on each shows that the front spread the clients, not merely that it passed them
    // on.
    const auto hosts = node->report();
    ASSERT_EQ(hosts.size(), 4u);
    EXPECT_EQ(hosts[0].role, "front");
    EXPECT_EQ(hosts[0].stats.redirects, 3u);
    for (std::size_t i = 1; i < hosts.size(); ++i) EXPECT_EQ(hosts[i].stats.sessions, 1u) << hosts[i].address;

    // Only the two clients that read room lists later are waited for; Kara's own entry into the
    // lobby is not awaited before she creates the room.
    for (TestClient* c : {&kara, &ole, &third}) c->client.join_lobby();
    ASSERT_TRUE(pump_until(poll, [&] { return ole.client.in_lobby() && third.client.in_lobby(); }));
    kara.client.create_room("Nord", RoomOptions{});
    ASSERT_TRUE(pump_until(poll, [&] { return kara.client.in_room(); }));
    // Lobby members on the other hosts see the room.
    ASSERT_TRUE(pump_until(poll,
                           [&] { return lists_room(ole.reports, "Nord", 1) && lists_room(third.reports, "Nord", 1); }));

    ole.client.join_room("Nord");
    // Both ends are awaited, because Ole's entry and the news of it reach two different clients
    // and either may come first.
    ASSERT_TRUE(pump_until(poll, [&] { return ole.client.in_room() && kara.client.player_count() == 2; }));
    EXPECT_EQ(ole.reports.connected, 1);  // the move is no news to the game
    EXPECT_EQ(ole.reports.rooms_joined, 1);
    EXPECT_EQ(ole.client.local_actor(), 2);
    EXPECT_EQ(ole.client.master_actor(), 1);
    ASSERT_EQ(ole.client.players().size(), 2u);
    EXPECT_EQ(ole.client.players()[0].nickname, "Kara");
    EXPECT_EQ(ole.client.players()[1].nickname, "Ole");
    ASSERT_EQ(kara.reports.entered.size(), 1u);
    EXPECT_EQ(kara.reports.entered[0].nickname, "Ole");
    // Ole has to arrive already named. A nickname applied only after he entered would show up as a
    // rename here.
    EXPECT_TRUE(kara.reports.renamed.empty());

    // Full: refused where the client is, as on one host.
    ASSERT_TRUE(pump_until(poll, [&] { return lists_room(third.reports, "Nord", 2); }));
    // Third asks only once its own lobby shows Nord with two players, so the count has settled
    // before the refusal is checked.
    third.client.join_room("Nord");
    ASSERT_TRUE(pump_until(poll, [&] { return !third.reports.refusals.empty(); }));
    EXPECT_EQ(third.reports.refusals[0].reason, RefusalReason::RoomFull);
    // A name taken on another host is taken.
    third.client.create_room("Nord", RoomOptions{});
    // The RoomFull refusal is still in the list, so the second one is awaited by count; a wait for
    // a list that is not empty would end at once.
    ASSERT_TRUE(pump_until(poll, [&] { return third.reports.refusals.size() == 2; }));
    EXPECT_EQ(third.reports.refusals[1].reason, RefusalReason::RoomNameTaken);

    // Match messages travel between the two, on the room's host.
    const std::uint8_t hello[] = {1, 2, 3};
    ASSERT_TRUE(ole.client.send_message(7, hello, Delivery::Reliable));
    ASSERT_TRUE(pump_until(poll, [&] { return kara.reports.messages.size() == 1; }));
    EXPECT_EQ(kara.reports.messages[0].sender, 2);

    // Leaving empties the room: it vanishes from every list.
    kara.client.leave_room();
    ole.client.leave_room();
    ASSERT_TRUE(pump_until(poll, [&] { return !kara.client.in_room() && !ole.client.in_room(); }));
    // The directory and the lobby lists are separate views and the directory may be empty before
    // third receives its next list, so the wait covers both.
    ASSERT_TRUE(pump_until(poll, [&] {
        return node->directory().room_count() == 0 && !third.reports.room_lists.empty() &&
               third.reports.room_lists.back().empty();
    }));
}

// The raw clients connect to the room hosts directly, so the test knows which host has the room:
// creator is on hosts[0], joiner on hosts[1], and the redirect has to name the port of hosts[0].
TEST(RoomNode, ATicketEntersOnceAndOnlyOnItsHost) {
    auto node = start_node(2);
    const auto& hosts = node->room_host_addresses();
    RawClient creator(hosts[0].port);
    RawClient joiner(hosts[1].port);
    auto poll = [&] {
        creator.poll();
        joiner.poll();
    };
    ASSERT_TRUE(pump_until(poll, [&] { return creator.connected() && joiner.connected(); }));
    creator.send(wire::Hello{"0.1"});
    joiner.send(wire::Hello{"0.1"});
    creator.send(wire::CreateRoom{"Sued", {2, true, true}});
    ASSERT_TRUE(pump_until(poll, [&] { return creator.last<wire::RoomJoined>() != nullptr; }));
    joiner.send(wire::JoinRoom{"Sued"});
    ASSERT_TRUE(pump_until(poll, [&] { return joiner.last<wire::Redirect>() != nullptr; }));
    // Copied by value, so the port and ticket stay usable while later polls bring joiner more
    // messages.
    const wire::Redirect redirect = *joiner.last<wire::Redirect>();
    EXPECT_EQ(redirect.port, hosts[0].port);
    EXPECT_NE(redirect.ticket, 0u);

    RawClient first(redirect.port);
    RawClient again(redirect.port);
    auto poll_all = [&] {
        poll();
        first.poll();
        again.poll();
    };
    // Both connections stand before the ticket is used, so the second attempt differs from the
    // first only in coming later.
    ASSERT_TRUE(pump_until(poll_all, [&] { return first.connected() && again.connected(); }));
    first.send(wire::Hello{"0.1"});
    first.send(wire::Redeem{redirect.ticket});
    ASSERT_TRUE(pump_until(poll_all, [&] { return first.last<wire::RoomJoined>() != nullptr; }));
    EXPECT_EQ(first.last<wire::RoomJoined>()->local_actor, 2);
    // The same ticket a second time, or a made-up one: refused.
    again.send(wire::Hello{"0.1"});
    again.send(wire::Redeem{redirect.ticket});
    // Flipping the lowest bit gives a number sure to differ from the real ticket: 12 would become
    // 13.
    again.send(wire::Redeem{redirect.ticket ^ 1});
    // Refusals are counted because last() could not tell one from two. The second also shows that
    // a refused ticket leaves the connection open for another try.
    ASSERT_TRUE(pump_until(poll_all, [&] {
        return std::count_if(again.received.begin(), again.received.end(),
                             [](const auto& m) { return std::holds_alternative<wire::Refused>(m); }) == 2;
    }));
    EXPECT_EQ(again.last<wire::RoomJoined>(), nullptr);
}

TEST(RoomNode, ANewcomerGoesToTheRoomHostWithTheFewestSessions) {
    auto node = start_node(2);
    TestClient kara(node->port());
    TestClient ole(node->port());
    auto poll = [&] {
        kara.client.poll();
        ole.client.poll();
    };
    kara.client.connect("0.1");
    ole.client.connect("0.1");
    ASSERT_TRUE(pump_until(poll, [&] { return kara.reports.connected && ole.reports.connected; }));
    kara.client.create_room("Nord", RoomOptions{});
    ASSERT_TRUE(pump_until(poll, [&] { return kara.client.in_room(); }));
    // Ole follows Kara to her host: the other one is left empty.
    ole.client.join_room("Nord");
    ASSERT_TRUE(pump_until(poll, [&] { return ole.client.in_room(); }));
    // Zero can stand for not found, because index 0 is the front and a room host is at 1 or 2.
    std::size_t kara_host = 0;
    ASSERT_TRUE(pump_until(poll, [&] {
        const auto hosts = node->report();
        for (std::size_t i = 1; i < hosts.size(); ++i)
            if (hosts[i].stats.sessions == 2) kara_host = i;
        return kara_host != 0;
    }));
    // Taking turns would hand the next one to Kara's host again.
    TestClient third(node->port());
    third.client.connect("0.1");
    auto poll_all = [&] {
        poll();
        third.client.poll();
    };
    ASSERT_TRUE(pump_until(poll_all, [&] { return third.reports.connected != 0; }));
    // With room hosts at 1 and 2, 3 - kara_host is the other one: 3 - 1 = 2 and 3 - 2 = 1.
    // Sessions of 0 and 2 must become 1 and 2.
    ASSERT_TRUE(pump_until(poll_all, [&] {
        const auto hosts = node->report();
        return hosts[3 - kara_host].stats.sessions == 1 && hosts[kara_host].stats.sessions == 2;
    }));
}

TEST(RoomNode, WithEveryRoomHostFullTheFrontTurnsTheNewcomerAway) {
    // One session per room host and two hosts make two places in all.
    auto node = start_node(2, false, 1);
    TestClient kara(node->port());
    TestClient ole(node->port());
    TestClient late(node->port());
    auto poll = [&] {
        kara.client.poll();
        ole.client.poll();
        late.client.poll();
    };
    kara.client.connect("0.1");
    ole.client.connect("0.1");
    ASSERT_TRUE(pump_until(poll, [&] { return kara.reports.connected && ole.reports.connected; }));
    // Both hosts must report their session before late arrives, or late could be judged by counts
    // that have not caught up.
    ASSERT_TRUE(pump_until(poll, [&] {
        const auto hosts = node->report();
        return hosts[1].stats.sessions == 1 && hosts[2].stats.sessions == 1;
    }));
    // The front holds nobody: the third is told the service is full.
    late.client.connect("0.1");
    ASSERT_TRUE(pump_until(poll, [&] { return !late.reports.lost.empty(); }));
    EXPECT_EQ(late.reports.lost[0], DisconnectReason::ServerFull);
    EXPECT_EQ(late.reports.connected, 0);
    ASSERT_TRUE(pump_until(poll, [&] { return node->report()[0].stats.sessions == 0; }));
    // A place freed is taken by the next one, once the room host has seen it go.
    ole.client.disconnect();
    // The sum is checked because the test does not know which of the two hosts Ole was given.
    ASSERT_TRUE(pump_until(poll, [&] {
        const auto hosts = node->report();
        return hosts[1].stats.sessions + hosts[2].stats.sessions == 1;
    }));
    TestClient next(node->port());
    next.client.connect("0.1");
    ASSERT_TRUE(pump_until(
        [&] {
            poll();
            next.client.poll();
        },
        [&] { return next.reports.connected == 1; }));
}

TEST(RoomNode, PinnedRoomHostsKeepToOneCoreEachOfThoseAllowed) {
    // The calling thread's own set is the yardstick, not the machine's cores, so the test also
    // holds where the process is confined to a few of them.
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    auto node = start_node(3, true);
    auto room_hosts = [&] {
        auto hosts = node->report();
        hosts.erase(hosts.begin());  // the front is not pinned
        return hosts;
    };
    // A thread id of 0 must not reach sched_getaffinity below: there it means the calling thread,
    // and the test would inspect itself. There are no clients, so nothing needs polling.
    ASSERT_TRUE(pump_until([] {},
                           [&] {
                               // Kept in a variable because room_hosts returns a new vector on
                               // each call, and begin and end must belong to the same one.
                               const auto hosts = room_hosts();
                               return std::all_of(hosts.begin(), hosts.end(),
                                                  [](const auto& h) { return h.thread_id != 0; });
                           }));
    cpu_set_t used;
    CPU_ZERO(&used);
    for (const auto& host : room_hosts()) {
        cpu_set_t pinned;
        ASSERT_EQ(sched_getaffinity(static_cast<pid_t>(host.thread_id), sizeof pinned, &pinned), 0);
        EXPECT_EQ(CPU_COUNT(&pinned), 1) << host.address;
        cpu_set_t within;
        // The intersection equals the pinned set only if no pinned core lies outside the allowed
        // ones. Allowed {0, 1} and pinned {2} would leave it empty and fail.
        CPU_AND(&within, &pinned, &allowed);
        EXPECT_TRUE(CPU_EQUAL(&within, &pinned)) << host.address;
        CPU_OR(&used, &used, &pinned);
    }
    // A core each while there are enough of them.
    EXPECT_EQ(CPU_COUNT(&used), std::min(3, CPU_COUNT(&allowed)));
}

}  // namespace
}  // namespace korvalin::net::testing
