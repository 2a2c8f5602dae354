// Forged connect datagrams that never complete ENet's handshake must not
// lock players out: the service caps half-open handshakes and peers per
// address, drops a handshake that waits too long, and says so once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "net_test_support.h"

namespace korvalin::net::testing {
namespace {

// Many ENet handshakes from one socket of one loopback address, none of them
// ever acknowledged: the flooder only sends, never reads.
class ConnectFlooder {
public:
    ConnectFlooder(const std::string& from, std::uint16_t port, std::size_t per_round) {
        auto bind = resolve_address(from, 0);
        host_.reset(enet_host_create(&*bind, per_round, kChannelCount, 0, 0));
        target_ = *resolve_address("127.0.0.1", port);
    }
    // Forgets the last round's handshakes on this side (nothing is sent) and
    // opens a new one on every slot: every connect datagram is new to the service.
    void round() {
        for (std::size_t i = 0; i < host_->peerCount; ++i) enet_peer_reset(&host_->peers[i]);
        for (std::size_t i = 0; i < host_->peerCount; ++i) enet_host_connect(host_.get(), &target_, kChannelCount, 0);
        enet_host_flush(host_.get());
        datagrams += host_->peerCount;
    }
    bool open() const { return host_ != nullptr; }
    std::size_t datagrams = 0;

private:
    std::unique_ptr<ENetHost, decltype(&enet_host_destroy)> host_{nullptr, &enet_host_destroy};
    ENetAddress target_{};
};

std::size_t lines_containing(const std::vector<std::string>& lines, std::string_view text) {
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(text) != std::string::npos;
    }));
}

struct FloodCase {
    const char* name;
    std::vector<std::string> sources;
    std::size_t max_sessions;
};

class ConnectionFlood : public ::testing::TestWithParam<FloodCase> {};

TEST_P(ConnectionFlood, AWellBehavedClientIsServedDuringTheFlood) {
    server::ServerConfig config = test_config();
    config.max_sessions = GetParam().max_sessions;
    config.half_open_timeout_ms = 1000;
    LoopbackServer server(config);

    std::vector<ConnectFlooder> flooders;
    for (const auto& from : GetParam().sources) {
        flooders.emplace_back(from, server.port(), 400);
        ASSERT_TRUE(flooders.back().open()) << "cannot bind " << from;
    }
    auto flood = [&] {
        for (auto& f : flooders) f.round();
    };
    flood();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    // The player arrives from 127.0.0.1 while the flood goes on (a round every 50 ms).
    TestClient player(server.port());
    auto last_round = std::chrono::steady_clock::now();
    auto poll = [&] {
        player.client.poll();
        if (std::chrono::steady_clock::now() - last_round >= std::chrono::milliseconds(50)) {
            flood();
            last_round = std::chrono::steady_clock::now();
        }
    };
    player.client.connect("0.1");
    ASSERT_TRUE(pump_until(
        poll, [&] { return player.reports.connected == 1; }, std::chrono::milliseconds(8000)));
    player.client.join_lobby();
    ASSERT_TRUE(pump_until(poll, [&] { return player.reports.lobby_joined == 1; }));
    player.client.create_room("Trotzdem", RoomOptions{});
    ASSERT_TRUE(pump_until(poll, [&] { return player.client.in_room(); }));
    // Keep flooding past the half-open timeout, so handshakes are dropped for
    // waiting, and for at least twenty rounds however slowly a busy machine
    // gets through them (bounded, so the test always ends).
    const auto flooding_since = std::chrono::steady_clock::now();
    const auto enough_flooded = [&] {
        std::size_t sent = 0;
        for (const auto& f : flooders) sent += f.datagrams;
        return sent >= 20u * 400u * flooders.size() &&
               std::chrono::steady_clock::now() - flooding_since >= std::chrono::milliseconds(1500);
    };
    pump_until(poll, enough_flooded, std::chrono::milliseconds(15000));

    std::size_t sent = 0;
    for (const auto& f : flooders) sent += f.datagrams;
    const auto stats = server.stats();
    EXPECT_GE(sent, 20u * 400u * flooders.size());
    EXPECT_GT(stats.half_open_dropped_overdue + stats.half_open_dropped_over_limit, 0u);
    // Several addresses together hold more handshakes than the limit: the oldest go.
    if (flooders.size() * config.max_peers_per_address > config.max_half_open) {
        EXPECT_GT(stats.half_open_dropped_over_limit, 0u);
    } else {
        EXPECT_GT(stats.half_open_dropped_overdue, 0u);
    }
    EXPECT_LE(stats.half_open, config.max_half_open);
    EXPECT_EQ(stats.connection_floods, 1u);
    EXPECT_EQ(stats.sessions, 1u);
    const auto lines = server.log_lines();
    EXPECT_EQ(lines_containing(lines, "connection flood:"), 1u);
    EXPECT_LE(lines.size(), 25u);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, ConnectionFlood,
    // One address sends 400 handshakes a round, more than the 180 slots of a
    // 100-session host: without the per-address limit nobody else gets in.
    // Four addresses within their per-address limit hold more half-open
    // handshakes than allowed at once.
    ::testing::Values(FloodCase{"OneAddress", {"127.0.0.3"}, 100},
                      FloodCase{"FourAddresses", {"127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"}, 400}),
    [](const auto& flood_case) { return std::string(flood_case.param.name); });

}  // namespace
}  // namespace korvalin::net::testing
