// The handshake guard times a half-open connection by the time its host
// could serve it: a host starved of CPU does not drop the handshakes it had
// no chance to answer (their clients would only try again).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "net_test_support.h"
#include "server/handshake_guard.h"

namespace korvalin::net::testing {
namespace {

using HostPtr = std::unique_ptr<ENetHost, decltype(&enet_host_destroy)>;

TEST(HandshakeGuard, ALongGapBetweenSweepsCountsOnlyAFewSweeps) {
    ASSERT_TRUE(ensure_enet_initialized());
    auto bind = resolve_address("127.0.0.1", 0);
    HostPtr server(enet_host_create(&*bind, 16, kChannelCount, 0, 0), &enet_host_destroy);
    ASSERT_NE(server, nullptr);
    ENetAddress bound{};
    enet_socket_get_address(server->socket, &bound);
    const ENetAddress target = *resolve_address("127.0.0.1", bound.port);
    // Four handshakes that are never completed: this side only sends.
    constexpr std::size_t kHandshakes = 4;
    HostPtr client(enet_host_create(nullptr, kHandshakes, kChannelCount, 0, 0), &enet_host_destroy);
    ASSERT_NE(client, nullptr);
    for (std::size_t i = 0; i < kHandshakes; ++i)
        ASSERT_NE(enet_host_connect(client.get(), &target, kChannelCount, 0), nullptr);
    enet_host_flush(client.get());
    auto half_open = [&] {
        std::size_t n = 0;
        for (std::size_t i = 0; i < server->peerCount; ++i)
            n += server->peers[i].state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ? 1 : 0;
        return n;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (half_open() < kHandshakes && std::chrono::steady_clock::now() < deadline) {
        ENetEvent event;
        enet_host_service(server.get(), &event, 1);
    }
    ASSERT_EQ(half_open(), kHandshakes);

    server::HandshakeGuard guard(*server, server::HandshakeLimits{64, 64, 1000}, nullptr);
    server::TimeMs now = 1000;
    guard.sweep(now);
    // Five seconds without a sweep: the host had no CPU. Its waits grew by a few sweeps only.
    now += 5000;
    guard.sweep(now);
    EXPECT_EQ(guard.stats().half_open_dropped_overdue, 0u);
    EXPECT_EQ(guard.stats().half_open, kHandshakes);
    // Served time then passes sweep by sweep, and the timeout comes due.
    for (int i = 0; i < 5; ++i) guard.sweep(now += 100);
    EXPECT_EQ(guard.stats().half_open_dropped_overdue, 0u);
    for (int i = 0; i < 3; ++i) guard.sweep(now += 100);
    EXPECT_EQ(guard.stats().half_open_dropped_overdue, kHandshakes);
    EXPECT_EQ(half_open(), 0u);
}

}  // namespace
}  // namespace korvalin::net::testing
