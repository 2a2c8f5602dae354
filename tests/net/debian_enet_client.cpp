// Two players on Debian's own libenet (not the tree's patched copy) against a
// room service on this machine: both say hello, meet in a room, exchange
// reliable match messages (small ones and one of the largest size) and
// unreliable ones, and leave. Exits 0 when every reliable message arrived
// in order, else prints what went wrong and exits 1. Loopback only, bounded.
// Usage: debian_enet_client PORT
#include <enet/enet.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/net/wire/codec.h"
#include "platform/net/wire/protocol_constants.h"

namespace wire = korvalin::net::wire;

// The tree's copy adds a send queue to ENetHost; Debian's header has none.
template <class Host>
concept HasSendQueue = requires(Host host) {
    // The expression is only checked for validity, never run. Because Host is a template
    // parameter, a missing member makes the concept false instead of stopping the build.
    host.sendQueue;
};
static_assert(!HasSendQueue<ENetHost>, "this program must be built against Debian's libenet");

namespace {

// Within the service's burst allowance for one client (120 messages).
constexpr int kReliableMessages = 80;
// Each player sends 80 reliable and 20 unreliable messages plus a hello and a create or join: 102
// in all, still under the allowance of 120 even if they arrive as one burst.
constexpr int kUnreliableMessages = 20;

// Owns its ENet host, so copying is forbidden: two copies would destroy the same host. The peer
// lives inside the host and is not freed separately.
struct Player {
    Player() = default;
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    ~Player() {
        if (host) enet_host_destroy(host);
    }
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;
    bool connected = false;
    bool welcomed = false;
    bool in_room = false;
    bool gone = false;
    // Stays 0 until RoomJoined arrives. match_from stamps it on outgoing messages and service
    // filters by it, so matches are sent only after both players are in the room.
    std::uint16_t actor = 0;
    std::vector<std::uint32_t> reliable_seen;  // sequence numbers of the other's reliable messages
    int unreliable_seen = 0;
    std::size_t largest_seen = 0;
};

bool fail(const std::string& why) {
    std::fprintf(stderr, "debian_enet_client: %s\n", why.c_str());
    return false;
}

// On success ENet takes over the packet; on failure it still belongs to the caller and must be
// destroyed here. A failed send is not reported, so a lost reliable message shows up later as a
// wait that times out.
void send(Player& p, const wire::ClientMessage& message, bool reliable = true) {
    const auto bytes = wire::encode(message);
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    const std::uint8_t channel = reliable ? korvalin::net::kReliableChannel : korvalin::net::kUnreliableChannel;
    if (enet_peer_send(p.peer, channel, packet) != 0) enet_packet_destroy(packet);
}

// Puts the sequence number in the first four bytes, lowest byte first, and its low byte in the
// rest. 100001 is 0x186A1, so the payload begins A1 86 01 00 and goes on with A1. The size must be
// at least 4.
wire::Match match_from(const Player& p, std::uint32_t sequence, std::size_t size) {
    wire::Bytes payload(size, static_cast<std::uint8_t>(sequence));
    for (int i = 0; i < 4; ++i) payload[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(sequence >> (8 * i));
    return wire::Match{p.actor, 0, 0, 1, payload};
}

// Handles events until none is waiting. The call also sends queued packets, and its 1 ms timeout
// keeps an idle run_until from spinning. The other player is needed only for his actor number.
void service(Player& p, Player& other) {
    ENetEvent event;
    while (enet_host_service(p.host, &event, 1) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                p.connected = true;
                // ENet refuses sends on a peer that is not yet connected, so the hello has to wait
                // for this event.
                send(p, wire::Hello{"0.1"});
                break;
            case ENET_EVENT_TYPE_DISCONNECT: p.gone = true; break;
            case ENET_EVENT_TYPE_RECEIVE: {
                auto decoded = wire::decode_server({event.packet->data, event.packet->dataLength});
                // The flag must be read before the packet is destroyed on the next line; it later
                // decides how the message is counted.
                const bool reliable = (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0;
                enet_packet_destroy(event.packet);
                if (!decoded) break;
                if (std::holds_alternative<wire::Welcome>(*decoded.message)) p.welcomed = true;
                if (const auto* joined = std::get_if<wire::RoomJoined>(&*decoded.message)) {
                    p.in_room = true;
                    p.actor = joined->local_actor;
                }
                if (const auto* match = std::get_if<wire::Match>(&*decoded.message)) {
                    // A shorter payload holds no sequence number, and a message from anyone but
                    // the other player does not count. The break leaves the switch, so the loop
                    // goes on with the next event.
                    if (match->payload.size() < 4 || match->from != other.actor) break;
                    std::uint32_t sequence = 0;
                    for (int i = 0; i < 4; ++i)
                        sequence |= static_cast<std::uint32_t>(match->payload[static_cast<std::size_t>(i)]) << (8 * i);
                    if (reliable) {
                        p.reliable_seen.push_back(sequence);
                    } else {
                        // Unreliable messages may be lost, so only their number is kept.
                        ++p.unreliable_seen;
                    }
                    if (match->payload.size() > p.largest_seen) p.largest_seen = match->payload.size();
                }
                break;
            }
            case ENET_EVENT_TYPE_NONE: break;
        }
    }
}

// Serves both players in turn, because each one's traffic moves only while his host is serviced.
// The condition is checked after each full pass; false means the time ran out first.
template <class Done>
bool run_until(Player& a, Player& b, double seconds, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        service(a, b);
        service(b, a);
        if (done()) return true;
    }
    return false;
}

// The numbers must be exactly 0 to expected - 1. The size check also keeps the indexing in range,
// and a repeat fails: 0, 1, 1 breaks at index 2.
bool in_order(const Player& p, int expected) {
    if (static_cast<int>(p.reliable_seen.size()) != expected) return false;
    for (int i = 0; i < expected; ++i)
        if (p.reliable_seen[static_cast<std::size_t>(i)] != static_cast<std::uint32_t>(i)) return false;
    return true;
}

bool play(std::uint16_t port) {
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, "127.0.0.1") != 0) return fail("cannot make the loopback address");
    address.port = port;
    Player a, b;
    for (Player* p : {&a, &b}) {
        // A null address makes a client-only host, here with one peer and no bandwidth limits.
        // enet_host_connect merely starts the handshake, which completes inside service.
        p->host = enet_host_create(nullptr, 1, korvalin::net::kChannelCount, 0, 0);
        if (!p->host) return fail("cannot open a client host");
        p->peer = enet_host_connect(p->host, &address, korvalin::net::kChannelCount, 0);
        if (!p->peer) return fail("cannot start a connection");
    }
    if (!run_until(a, b, 5, [&] { return a.welcomed && b.welcomed; })) return fail("not welcomed within 5 s");
    send(a, wire::CreateRoom{"debian-enet", {2, true, true}});
    if (!run_until(a, b, 5, [&] { return a.in_room; })) return fail("room not created within 5 s");
    send(b, wire::JoinRoom{"debian-enet"});
    if (!run_until(a, b, 5, [&] { return b.in_room; })) return fail("room not joined within 5 s");

    // One of the largest payload the protocol allows, among small ones.
    const std::size_t big = korvalin::net::kMaxMatchPayloadBytes;
    for (int i = 0; i < kReliableMessages; ++i) {
        // Message 40 is the large one, with 40 small ones before it and 39 after, so the order has
        // to hold across it.
        const std::size_t size = i == kReliableMessages / 2 ? big : 16;
        send(a, match_from(a, static_cast<std::uint32_t>(i), size));
        send(b, match_from(b, static_cast<std::uint32_t>(i), size));
        if (i < kUnreliableMessages) {
            // Numbers from 100000 up cannot be mistaken for the reliable 0 to 79: one that arrived
            // as reliable would make in_order fail.
            send(a, match_from(a, 100000u + static_cast<std::uint32_t>(i), 16), false);
            send(b, match_from(b, 100000u + static_cast<std::uint32_t>(i), 16), false);
        }
        // The condition is never true, so every tenth step serves both hosts for the full 5 ms and
        // lets queued packets out; the result means nothing.
        if (i % 10 == 0) run_until(a, b, 0.005, [] { return false; });
    }
    // At least, not exactly: surplus messages end the wait too, and in_order then rejects them.
    const bool all = run_until(a, b, 10, [&] {
        return a.reliable_seen.size() >= kReliableMessages && b.reliable_seen.size() >= kReliableMessages;
    });
    if (!all || !in_order(a, kReliableMessages) || !in_order(b, kReliableMessages))
        return fail("reliable messages: " + std::to_string(a.reliable_seen.size()) + " and " +
                    std::to_string(b.reliable_seen.size()) + " of " + std::to_string(kReliableMessages) +
                    " arrived, or not in order");
    if (a.largest_seen != big || b.largest_seen != big) return fail("the largest message did not arrive whole");

    // Disconnecting discards what is still queued on the peer, so it comes only after both sides
    // have received everything.
    for (Player* p : {&a, &b}) enet_peer_disconnect(p->peer, 0);
    if (!run_until(a, b, 5, [&] { return a.gone && b.gone; })) return fail("the server did not confirm the goodbyes");
    std::printf("debian_enet_client: ENet %u.%u.%u; %d reliable messages each way in order (one of the largest size), "
                "%d and %d of %d unreliable\n",
                ENET_VERSION_GET_MAJOR(enet_linked_version()), ENET_VERSION_GET_MINOR(enet_linked_version()),
                ENET_VERSION_GET_PATCH(enet_linked_version()), kReliableMessages, a.unreliable_seen, b.unreliable_seen,
                kUnreliableMessages);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: debian_enet_client PORT\n");
        return 2;
    }
    const long port = std::strtol(argv[1], nullptr, 10);
    // Text without a leading number parses as 0 and is refused here. The upper limit must be
    // checked before the cast below, which would turn 65536 into 0.
    if (port <= 0 || port > 65535) {
        std::fprintf(stderr, "debian_enet_client: bad port '%s'\n", argv[1]);
        return 2;
    }
    if (enet_initialize() != 0) {
        std::fprintf(stderr, "debian_enet_client: ENet did not initialise\n");
        return 1;
    }
    // The players' hosts are destroyed when play returns, on failure as well, and so before ENet
    // is shut down.
    const bool ok = play(static_cast<std::uint16_t>(port));
    enet_deinitialize();
    return ok ? 0 : 1;
}
