#include "server/room_service.h"

#include <enet/enet.h>

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <span>

#include "platform/net/transport/enet_library.h"
#include "platform/net/wire/protocol_constants.h"
#include "server/enet_outbox.h"
#include "server/handshake_guard.h"
#include "server/room_server.h"
#include "server/ws_door.h"

namespace korvalin::server {
namespace {

struct HostDeleter {
    void operator()(ENetHost* host) const {
        if (host) enet_host_destroy(host);
    }
};

// ENet reassembles fragments up to this size; bigger ones it drops itself.
// Kept above the protocol's limit so oversized packets reach the decoder
// and are answered with a logged disconnect.
constexpr std::size_t kTransportPacketLimit = 64 * 1024;
constexpr std::size_t kTransportWaitingLimit = 256 * 1024;
// One turn of the loop handles at most this many events, so timeouts and
// lists still run under a flood (the rest wait for the next turn).
constexpr int kMaxEventsPerTurn = 20000;
constexpr int kSocketBufferBytes = 4 * 1024 * 1024;

}  // namespace

struct RoomService::Impl {
    Impl(ServerConfig config, net::LogSink log, ENetHost* raw_host, std::unique_ptr<WebSocketDoor> ws_door,
         HostLinks links)
        : host(raw_host),
          door(std::move(ws_door)),
          outbox(enet_outbox, door.get()),
          guard(*host, HandshakeLimits{config.max_half_open, config.max_peers_per_address, config.half_open_timeout_ms},
                log),
          server(std::move(config), outbox, std::move(log), std::move(links)) {
        if (door) door->attach(server);
    }

    void handle(ENetEvent& event, TimeMs now) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                const ServerConfig& config = server.config();
                enet_peer_timeout(event.peer, 0, config.link_timeout_min_ms, config.link_timeout_max_ms);
                const PeerId id = enet_outbox.adopt(*event.peer);
                server.on_connect(id, net::address_text(event.peer->address), now);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                const PeerId id = enet_outbox.id_of(*event.peer);
                enet_outbox.hold_received(*event.packet);
                if (id != 0)
                    server.on_receive(id, event.channelID,
                                      std::span<const std::uint8_t>(event.packet->data, event.packet->dataLength), now);
                enet_outbox.release_received();
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                const PeerId id = enet_outbox.id_of(*event.peer);
                if (id != 0) {
                    enet_outbox.forget(*event.peer);
                    server.on_disconnect(id, now);
                }
                break;
            }
            case ENET_EVENT_TYPE_NONE: break;
        }
    }

    std::unique_ptr<ENetHost, HostDeleter> host;
    EnetOutbox enet_outbox;
    // The WebSocket door, when the config opens one; its sessions share the rooms.
    std::unique_ptr<WebSocketDoor> door;
    SplitOutbox outbox;
    HandshakeGuard guard;
    RoomServer server;
};

std::unique_ptr<RoomService> RoomService::open(const ServerConfig& config, net::LogSink log, std::string* error,
                                               HostLinks links) {
    auto fail = [&](std::string why) -> std::unique_ptr<RoomService> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (!net::ensure_enet_initialized()) return fail("ENet could not be initialised");
    auto address = net::resolve_address(config.bind_address, config.port);
    if (!address) return fail("cannot resolve bind address '" + config.bind_address + "'");
    // ENet numbers peers in 12 bits: one host takes at most 4095. Slots for
    // the half-open handshakes come on top of the sessions.
    const std::size_t peers = std::clamp<std::size_t>(config.max_sessions + config.max_half_open + 16, 1, 4095);
    ENetHost* host = enet_host_create(&*address, peers, net::kChannelCount, 0, 0);
    if (!host) return fail("cannot listen on " + net::address_text(*address) + " (port in use?)");
    // Thousands of peers send in bursts (pings, a room list to every lobby
    // member); ENet's 256 KiB socket buffers overflow under that. The kernel
    // clamps the size to what the system allows.
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, kSocketBufferBytes);
    enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, kSocketBufferBytes);
    std::unique_ptr<WebSocketDoor> door;
    if (config.websocket.enabled) {
        door = WebSocketDoor::open(config.bind_address, config.websocket, log, error);
        if (!door) {
            enet_host_destroy(host);
            return nullptr;
        }
        if (links.self.ws_port == 0) links.self.ws_port = door->port();
    }
    // Events come back before anything is sent, and service() flushes once
    // it has handled them: a peer's acknowledgements and the answers to it
    // share its datagram, and one call sends every datagram of the turn.
    host->deferSends = 1;
    host->maximumPacketSize = kTransportPacketLimit;
    host->maximumWaitingData = kTransportWaitingLimit;
    if (links.self.port == 0 || links.self.host.empty()) {
        // A host not told how clients reach it names itself by what it is bound to.
        ENetAddress bound{};
        enet_socket_get_address(host->socket, &bound);
        const std::string text = net::address_text(bound);
        if (links.self.host.empty()) links.self.host = text.substr(0, text.rfind(':'));
        if (links.self.port == 0) links.self.port = bound.port;
    }
    auto impl = std::make_unique<Impl>(config, std::move(log), host, std::move(door), std::move(links));
    return std::unique_ptr<RoomService>(new RoomService(std::move(impl)));
}

RoomService::RoomService(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RoomService::~RoomService() = default;

std::uint16_t RoomService::port() const {
    ENetAddress bound{};
    if (enet_socket_get_address(impl_->host->socket, &bound) != 0) return 0;
    return bound.port;
}

std::string RoomService::address() const {
    ENetAddress bound{};
    if (enet_socket_get_address(impl_->host->socket, &bound) != 0) return "?";
    return net::address_text(bound);
}

int RoomService::service(int wait_ms) {
    ENetHost* host = impl_->host.get();
    ENetEvent event;
    // enet_host_service waits for the socket, reads the waiting datagrams (up
    // to 256, 32 a system call) and returns their first event; the rest are
    // drained with enet_host_check_events, which neither sends nor reads.
    // Anything that arrives meanwhile is read on the next turn. ENet
    // (third_party/enet) visits only the peers with work in a send pass, and
    // sends the turn's datagrams in one call at the flush below.
    int result = enet_host_service(host, &event, static_cast<enet_uint32>(std::max(0, wait_ms)));
    int handled = 0;
    while (result > 0) {
        impl_->handle(event, net::steady_milliseconds());
        if (++handled >= kMaxEventsPerTurn) break;
        result = enet_host_check_events(host, &event);
    }
    const TimeMs now = net::steady_milliseconds();
    if (impl_->door) handled += static_cast<int>(impl_->door->poll(now));
    impl_->guard.sweep(now);
    impl_->server.tick(now);
    enet_host_flush(host);
    return handled;
}

void RoomService::shut_down() {
    impl_->server.shut_down();
    enet_host_flush(impl_->host.get());
}

std::uint16_t RoomService::ws_port() const { return impl_->door ? impl_->door->port() : 0; }

int RoomService::turn_us() const { return impl_->server.config().turn_us; }

ServerStats RoomService::stats() const {
    ServerStats stats = impl_->server.stats();
    const HandshakeStats& handshakes = impl_->guard.stats();
    stats.half_open = handshakes.half_open;
    stats.half_open_dropped_overdue = handshakes.half_open_dropped_overdue;
    stats.half_open_dropped_over_limit = handshakes.half_open_dropped_over_limit;
    stats.connection_floods = handshakes.floods_seen;
    if (impl_->door) stats.websocket = impl_->door->stats();
    return stats;
}

std::unique_ptr<RoomServiceThread> RoomServiceThread::start(const ServerConfig& config, net::LogSink log,
                                                            std::string* error, HostLinks links) {
    auto service = RoomService::open(config, std::move(log), error, std::move(links));
    if (!service) return nullptr;
    return std::unique_ptr<RoomServiceThread>(new RoomServiceThread(std::move(service)));
}

RoomServiceThread::RoomServiceThread(std::unique_ptr<RoomService> service)
    : service_(std::move(service)),
      port_(service_->port()),
      ws_port_(service_->ws_port()),
      address_(service_->address()),
      thread_([this] { run(); }) {}

RoomServiceThread::~RoomServiceThread() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void RoomServiceThread::run() {
    thread_id_ = static_cast<long>(syscall(SYS_gettid));
    const auto turn = std::chrono::microseconds(service_->turn_us());
    while (!stop_) {
        const auto started = std::chrono::steady_clock::now();
        // A turn as soon as datagrams arrive; --turn-us asks for a gather after a busy turn.
        const int handled = service_->service(2);
        {
            std::lock_guard lock(stats_mutex_);
            stats_ = service_->stats();
            ++turns_;
        }
        stats_copied_.notify_all();
        if (handled > 0 && turn.count() > 0) std::this_thread::sleep_until(started + turn);
    }
    service_->shut_down();
    // A moment for the goodbyes to go out; clients that miss them time out.
    for (int i = 0; i < 5; ++i) service_->service(2);
}

bool RoomServiceThread::pin_to_cpu(int cpu) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return pthread_setaffinity_np(thread_.native_handle(), sizeof one, &one) == 0;
}

ServerStats RoomServiceThread::stats() const {
    std::lock_guard lock(stats_mutex_);
    return stats_;
}

ServerStats RoomServiceThread::stats_after_next_turn() const {
    std::unique_lock lock(stats_mutex_);
    // Two copies on: the turn under way when asked may have copied already.
    const std::uint64_t wanted = turns_ + 2;
    stats_copied_.wait_for(lock, std::chrono::seconds(2), [&] { return turns_ >= wanted || stop_; });
    return stats_;
}

}  // namespace korvalin::server
