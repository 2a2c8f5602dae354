// The game's default: with nothing answering on this machine, the client
// hosts the room service in its own process, and a second copy of the game
// on the same machine plays against it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net_test_support.h"
#include "server/embedded_room_service.h"

namespace korvalin::net::testing {
namespace {

// A port nobody listens on right now: bind one, note it, let it go.
std::uint16_t unused_port() {
    ensure_enet_initialized();
    // Port 0 lets the system choose a free port. The choice is known only after the bind, so it is
    // read back from the socket below.
    auto address = resolve_address("127.0.0.1", 0);
    ENetHost* probe = enet_host_create(&*address, 1, 1, 0, 0);
    // 0 stands for failure, which is why the tests check the port before they build a client with
    // it.
    if (!probe) return 0;
    ENetAddress bound{};
    enet_socket_get_address(probe->socket, &bound);
    // The number is already copied into bound, so it outlives the probe. The port has to be given
    // up here, because the client under test must be able to bind it for the service it hosts.
    enet_host_destroy(probe);
    return bound.port;
}

// One running copy of the game as a test sees it: a client, the reports it made and the lines it
// logged. The order of the members matters, since the client's log callback writes into log_lines
// and the client holds the registered recorder.
struct GameCopy {
    explicit GameCopy(std::uint16_t port, bool may_host = true) : client(settings(port, may_host, log_lines)) {
        client.add_listener(reports);
    }
    ~GameCopy() { client.remove_listener(reports); }
    // Static, because it runs in the initializer list before the client exists, and because tests
    // call it to get settings they then alter. The log callback keeps a reference to lines, so
    // lines must outlive any client built from the result.
    static ClientSettings settings(std::uint16_t port, bool may_host, std::vector<std::string>& lines) {
        ClientSettings s;
        s.server_host = "127.0.0.1";
        s.server_port = port;
        s.host_service_when_alone = may_host;
        s.embedded_service = server::embedded_room_service();
        s.local_connect_timeout_ms = 400;
        s.log = [&lines](LogSeverity, std::string_view text) { lines.emplace_back(text); };
        return s;
    }
    // Declared before client so that it exists when the callback is made and is destroyed only
    // after the client, which may log until its end.
    std::vector<std::string> log_lines;
    EnetRoomClient client;
    // Destroyed before client, so the destructor has to unregister it first; otherwise the client
    // would be left with a listener that is gone.
    Recorder reports;
};

TEST(EmbeddedService, FirstCopyHostsAndSecondCopyJoinsIt) {
    const std::uint16_t port = unused_port();
    ASSERT_NE(port, 0);
    GameCopy first(port);
    GameCopy second(port);
    auto poll = [&] {
        first.client.poll();
        second.client.poll();
    };
    // The second copy waits until the first is connected. That settles who hosts, unlike in the
    // test where both start together.
    first.client.connect("0.1");
    ASSERT_TRUE(pump_until(poll, [&] { return first.reports.connected == 1; }));
    EXPECT_TRUE(first.client.hosts_service());
    // The service inside the game serves this machine only.
    EXPECT_EQ(first.client.hosted_service_address(), "127.0.0.1:" + std::to_string(port));
    ASSERT_FALSE(first.log_lines.empty());
    EXPECT_NE(first.log_lines[0].find("hosting it in this process"), std::string::npos);

    second.client.connect("0.1");
    ASSERT_TRUE(pump_until(poll, [&] { return second.reports.connected == 1; }));
    EXPECT_FALSE(second.client.hosts_service());

    first.client.create_room("Zuhause", RoomOptions{});
    ASSERT_TRUE(pump_until(poll, [&] { return first.client.in_room(); }));
    // A plain join is refused when the room is missing, so getting in proves that both copies talk
    // to the same service.
    second.client.join_room("Zuhause");
    ASSERT_TRUE(pump_until(poll, [&] { return second.client.in_room() && first.client.player_count() == 2; }));
    EXPECT_EQ(second.client.local_actor(), 2);
}

TEST(EmbeddedService, HostedForLocalhostItListensOnLoopbackOnly) {
    const std::uint16_t port = unused_port();
    ASSERT_NE(port, 0);
    // This copy never connects. It only lends its log_lines, and as it is declared before the
    // client below, they outlive that client's log callback.
    GameCopy copy(port);
    // The same settings, with the server named instead of numbered.
    ClientSettings named = GameCopy::settings(port, true, copy.log_lines);
    named.server_host = "localhost";
    EnetRoomClient client(named);
    Recorder reports;
    client.add_listener(reports);
    client.connect("0.1");
    ASSERT_TRUE(pump_until([&] { client.poll(); }, [&] { return reports.connected == 1; }));
    EXPECT_TRUE(client.hosts_service());
    EXPECT_EQ(client.hosted_service_address(), "127.0.0.1:" + std::to_string(port));
    client.remove_listener(reports);
}

TEST(EmbeddedService, ReportsAndTheServiceLogArriveOnThePollingThread) {
    const std::uint16_t port = unused_port();
    ASSERT_NE(port, 0);
    // Records the thread of every report and log line.
    struct ThreadRecorder : Recorder {
        std::vector<std::thread::id> threads;
        // The overrides note the thread and then call the base, so the counters that the waits
        // depend on keep working.
        void on_connected_to_master() override {
            threads.push_back(std::this_thread::get_id());
            Recorder::on_connected_to_master();
        }
        void on_joined_room() override {
            threads.push_back(std::this_thread::get_id());
            Recorder::on_joined_room();
        }
        void on_refused(const Refusal& r) override {
            threads.push_back(std::this_thread::get_id());
            Recorder::on_refused(r);
        }
    };
    std::vector<std::thread::id> log_threads;
    std::vector<std::string> log_lines;
    ClientSettings settings;
    // The host name and the permission to host keep their defaults here, so the check below that
    // this client hosts also covers those defaults.
    settings.server_port = port;
    settings.local_connect_timeout_ms = 400;
    settings.embedded_service = server::embedded_room_service();
    settings.log = [&](LogSeverity, std::string_view text) {
        log_threads.push_back(std::this_thread::get_id());
        log_lines.emplace_back(text);
    };
    EnetRoomClient host(settings);
    ThreadRecorder reports;
    host.add_listener(reports);
    host.connect("0.1");
    ASSERT_TRUE(pump_until([&] { host.poll(); }, [&] { return reports.connected == 1; }));
    ASSERT_TRUE(host.hosts_service());
    // A copy with another game version is turned away: the hosted service
    // logs that on its own thread, and the line must still come from poll().
    GameCopy stranger(port, false);
    // The host connected as 0.1. This copy may not host, so it cannot fall back on a service of
    // its own and has to face the refusal.
    stranger.client.connect("0.2");
    auto poll = [&] {
        host.poll();
        stranger.client.poll();
    };
    ASSERT_TRUE(pump_until(poll, [&] { return !stranger.reports.lost.empty(); }));
    // A separate wait, because the stranger can learn of its refusal before the host's poll() has
    // handed out the matching log line.
    ASSERT_TRUE(pump_until(poll, [&] {
        return std::any_of(log_lines.begin(), log_lines.end(),
                           [](const std::string& line) { return line.find("game version") != std::string::npos; });
    }));
    host.create_room("Faden", {});
    host.create_room("Zweiter", {});  // refused locally: already entering a room
    ASSERT_TRUE(pump_until(poll, [&] { return host.in_room(); }));
    host.remove_listener(reports);

    const auto me = std::this_thread::get_id();
    // One connect, one refusal for the second create_room and one room joined make three reports.
    ASSERT_EQ(reports.threads.size(), 3u);
    for (const auto& id : reports.threads) EXPECT_EQ(id, me);
    // The line about hosting and the one about the game version are the two expected at least;
    // further lines are allowed but must come from the same thread.
    ASSERT_GE(log_threads.size(), 2u);
    for (const auto& id : log_threads) EXPECT_EQ(id, me);
}

TEST(EmbeddedService, TwoCopiesStartingTogetherShareOneService) {
    const std::uint16_t port = unused_port();
    ASSERT_NE(port, 0);
    GameCopy a(port);
    GameCopy b(port);
    // Both connects are issued before either client is polled, so the test does not decide which
    // copy will host.
    a.client.connect("0.1");
    b.client.connect("0.1");
    auto poll = [&] {
        a.client.poll();
        b.client.poll();
    };
    ASSERT_TRUE(pump_until(poll, [&] { return a.reports.connected == 1 && b.reports.connected == 1; }));
    // Comparing the two flags for inequality means exactly one copy hosts; both hosting or neither
    // hosting fails.
    EXPECT_NE(a.client.hosts_service(), b.client.hosts_service());
    a.client.join_or_create_room("Zusammen", RoomOptions{});
    // Waiting here makes a the creator and so actor 1, which the check for actor 2 on b relies on.
    ASSERT_TRUE(pump_until(poll, [&] { return a.client.in_room(); }));
    b.client.join_or_create_room("Zusammen", RoomOptions{});
    ASSERT_TRUE(pump_until(poll, [&] { return b.client.in_room() && a.client.player_count() == 2; }));
    EXPECT_EQ(b.client.local_actor(), 2);
}

TEST(EmbeddedService, WithoutHostingNobodyAnsweringIsAReport) {
    const std::uint16_t port = unused_port();
    ASSERT_NE(port, 0);
    GameCopy lonely(port, false);
    lonely.client.connect("0.1");
    ASSERT_TRUE(pump_until([&] { lonely.client.poll(); }, [&] { return !lonely.reports.lost.empty(); }));
    EXPECT_EQ(lonely.reports.lost[0], DisconnectReason::ConnectFailed);
    EXPECT_FALSE(lonely.client.hosts_service());
    EXPECT_EQ(lonely.client.state(), ClientState::Disconnected);
    // Requests while disconnected are refused, not lost.
    lonely.client.create_room("x", {});
    // One poll without waiting is enough: the client refuses the request itself and needs no
    // answer from a service.
    lonely.client.poll();
    ASSERT_EQ(lonely.reports.refusals.size(), 1u);
    EXPECT_EQ(lonely.reports.refusals[0].reason, RefusalReason::WrongState);
}

TEST(EmbeddedService, AClientGivenNoServiceToHostReportsNobodyAnswering) {
    const std::uint16_t port = unused_port();
    ASSERT_NE(port, 0);
    // Hosting allowed, but the program wired no service: nothing is started.
    std::vector<std::string> lines;
    ClientSettings settings = GameCopy::settings(port, true, lines);
    // Permission to host is still set, so this shows that the flag alone starts nothing.
    settings.embedded_service = nullptr;
    EnetRoomClient client(settings);
    Recorder reports;
    client.add_listener(reports);
    client.connect("0.1");
    ASSERT_TRUE(pump_until([&] { client.poll(); }, [&] { return !reports.lost.empty(); }));
    EXPECT_EQ(reports.lost[0], DisconnectReason::ConnectFailed);
    EXPECT_FALSE(client.hosts_service());
    client.remove_listener(reports);
}

}  // namespace
}  // namespace korvalin::net::testing
