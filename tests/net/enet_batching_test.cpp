// The tree's ENet (third_party/enet: reads and sends in batches, visits only
// the peers with work) against itself, and the room service on it against a
// client built on Debian's own libenet. Loopback only, every wait bounded.
#include <gtest/gtest.h>

#include <enet/enet.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/net_test_support.h"
#include "platform/net/transport/enet_library.h"

namespace korvalin::net::testing {
namespace {

struct HostCloser {
    void operator()(ENetHost* host) const { enet_host_destroy(host); }
};
using HostPtr = std::unique_ptr<ENetHost, HostCloser>;

HostPtr open_server() {
    EXPECT_TRUE(ensure_enet_initialized());
    auto address = resolve_address("127.0.0.1", 0);
    EXPECT_TRUE(address.has_value());
    HostPtr host(enet_host_create(&*address, 128, 2, 0, 0));
    EXPECT_NE(host, nullptr);
    return host;
}

ENetAddress address_of(const ENetHost& server) {
    ENetAddress bound{};
    enet_socket_get_address(server.socket, &bound);
    auto address = resolve_address("127.0.0.1", bound.port);
    return *address;
}

// Services every host (no waiting) until done() or two seconds have passed;
// on_event sees every event with the index of its host.
bool service_until(const std::vector<ENetHost*>& hosts, const std::function<void(std::size_t, ENetEvent&)>& on_event,
                   const std::function<bool()>& done, double seconds = 2) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        for (std::size_t i = 0; i < hosts.size(); ++i) {
            ENetEvent event;
            while (enet_host_service(hosts[i], &event, 0) > 0) {
                on_event(i, event);
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            }
        }
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return done();
}

ENetPacket* reliable_packet(const std::string& text) {
    return enet_packet_create(text.data(), text.size(), ENET_PACKET_FLAG_RELIABLE);
}

TEST(EnetBatching, OneFlushReachesMorePeersThanOneBatchHolds) {
    HostPtr server = open_server();
    const ENetAddress to = address_of(*server);
    // More clients than the datagrams one send call carries: the flush sends several batches.
    constexpr std::size_t kClients = 2 * ENET_HOST_DATAGRAM_BATCH + 5;
    std::vector<HostPtr> clients;
    std::vector<ENetHost*> all{server.get()};
    for (std::size_t i = 0; i < kClients; ++i) {
        clients.emplace_back(enet_host_create(nullptr, 1, 2, 0, 0));
        ASSERT_NE(clients.back(), nullptr);
        ASSERT_NE(enet_host_connect(clients.back().get(), &to, 2, 0), nullptr);
        all.push_back(clients.back().get());
    }
    std::vector<ENetPeer*> server_peers;
    std::vector<int> received(kClients + 1, 0);
    auto on_event = [&](std::size_t host, ENetEvent& event) {
        if (host == 0 && event.type == ENET_EVENT_TYPE_CONNECT) server_peers.push_back(event.peer);
        if (event.type == ENET_EVENT_TYPE_RECEIVE) ++received[host];
    };
    ASSERT_TRUE(service_until(all, on_event, [&] { return server_peers.size() == kClients; }));

    // Every connected client is idle now: the one flush has only the queued packets to send.
    for (ENetPeer* peer : server_peers) enet_peer_send(peer, 0, reliable_packet("to each"));
    const enet_uint32 sent_before = server->totalSentPackets;
    enet_host_flush(server.get());
    EXPECT_EQ(server->totalSentPackets - sent_before, kClients);

    std::vector<ENetHost*> just_clients(all.begin() + 1, all.end());
    auto client_event = [&](std::size_t host, ENetEvent& event) { on_event(host + 1, event); };
    EXPECT_TRUE(service_until(just_clients, client_event, [&] {
        for (std::size_t i = 1; i <= kClients; ++i)
            if (received[i] != 1) return false;
        return true;
    }));
}

TEST(EnetBatching, DeferredSendsPutTheAcknowledgementInTheAnswersDatagram) {
    HostPtr server = open_server();
    server->deferSends = 1;
    const ENetAddress to = address_of(*server);
    HostPtr client(enet_host_create(nullptr, 1, 2, 0, 0));
    ASSERT_NE(client, nullptr);
    ENetPeer* to_server = enet_host_connect(client.get(), &to, 2, 0);
    ASSERT_NE(to_server, nullptr);
    bool connected = false;
    ASSERT_TRUE(service_until(
        {server.get(), client.get()},
        [&](std::size_t host, ENetEvent& event) { connected |= host == 1 && event.type == ENET_EVENT_TYPE_CONNECT; },
        [&] { return connected; }));
    // Let the handshake's last acknowledgements settle.
    service_until(
        {server.get(), client.get()}, [](std::size_t, ENetEvent&) {}, [] { return false; }, 0.1);

    enet_peer_send(to_server, 0, reliable_packet("question"));
    enet_host_flush(client.get());
    const enet_uint32 sent_before = server->totalSentPackets;
    ENetEvent event{};
    int result = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (result == 0 && std::chrono::steady_clock::now() < deadline)
        result = enet_host_service(server.get(), &event, 1);
    ASSERT_EQ(result, 1);
    ASSERT_EQ(event.type, ENET_EVENT_TYPE_RECEIVE);
    enet_packet_destroy(event.packet);
    // The event came back before anything was sent, acknowledgement included...
    EXPECT_EQ(server->totalSentPackets, sent_before);
    // ...so the answer and the acknowledgement leave in one datagram.
    enet_peer_send(event.peer, 0, reliable_packet("answer"));
    enet_host_flush(server.get());
    EXPECT_EQ(server->totalSentPackets - sent_before, 1u);

    bool answered = false;
    EXPECT_TRUE(service_until(
        {client.get()}, [&](std::size_t, ENetEvent& e) { answered |= e.type == ENET_EVENT_TYPE_RECEIVE; },
        [&] { return answered; }));
}

TEST(EnetBatching, APeerThatFallsSilentStillTimesOut) {
    // Timeouts are checked on the passes that visit every peer, not only those with work.
    HostPtr server = open_server();
    const ENetAddress to = address_of(*server);
    HostPtr client(enet_host_create(nullptr, 1, 2, 0, 0));
    ASSERT_NE(client, nullptr);
    ASSERT_NE(enet_host_connect(client.get(), &to, 2, 0), nullptr);
    ENetPeer* peer = nullptr;
    bool client_connected = false;
    ASSERT_TRUE(service_until(
        {server.get(), client.get()},
        [&](std::size_t host, ENetEvent& event) {
            if (event.type != ENET_EVENT_TYPE_CONNECT) return;
            if (host == 0) peer = event.peer;
            if (host == 1) client_connected = true;
        },
        [&] { return peer && client_connected; }));
    enet_peer_timeout(peer, 0, 200, 400);
    client.reset();  // gone without a word
    enet_peer_send(peer, 0, reliable_packet("anyone there?"));
    enet_host_flush(server.get());
    const enet_uint32 sent_once = server->totalSentPackets;
    bool lost = false;
    EXPECT_TRUE(service_until(
        {server.get()}, [&](std::size_t, ENetEvent& event) { lost |= event.type == ENET_EVENT_TYPE_DISCONNECT; },
        [&] { return lost; }, 3));
    // It was sent again while unanswered, before the peer was given up.
    EXPECT_GT(server->totalSentPackets, sent_once);
}

TEST(EnetBatching, AnOversizedDatagramIsDroppedAndTheHostGoesOn) {
    HostPtr server = open_server();
    const ENetAddress to = address_of(*server);
    const int raw = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(raw, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(to.port);
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<char> huge(ENET_PROTOCOL_MAXIMUM_MTU + 1000, 'x');
    ASSERT_EQ(sendto(raw, huge.data(), huge.size(), 0, reinterpret_cast<sockaddr*>(&target), sizeof target),
              static_cast<ssize_t>(huge.size()));
    close(raw);

    HostPtr client(enet_host_create(nullptr, 1, 2, 0, 0));
    ASSERT_NE(client, nullptr);
    ASSERT_NE(enet_host_connect(client.get(), &to, 2, 0), nullptr);
    bool connected = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!connected && std::chrono::steady_clock::now() < deadline) {
        ENetEvent event;
        int result;
        while ((result = enet_host_service(server.get(), &event, 0)) > 0)
            connected |= event.type == ENET_EVENT_TYPE_CONNECT;
        ASSERT_GE(result, 0) << "the oversized datagram made the host fail";
        enet_host_service(client.get(), &event, 1);
    }
    EXPECT_TRUE(connected);
}

TEST(EnetBatching, TheRoomServicePlaysWithAClientOnDebiansLibenet) {
    LoopbackServer server;
    const std::string command = std::string(KORVALIN_DEBIAN_ENET_CLIENT) + " " + std::to_string(server.port()) +
                                " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 256> chunk{};
    while (fgets(chunk.data(), chunk.size(), pipe)) output += chunk.data();
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("80 reliable messages each way in order"), std::string::npos) << output;
}

}  // namespace
}  // namespace korvalin::net::testing
