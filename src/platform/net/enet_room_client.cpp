#include "platform/net/enet_room_client.h"

#include <enet/enet.h>

#include "platform/net/transport/enet_library.h"
#include "platform/net/wire/protocol_constants.h"

namespace korvalin::net {
namespace {

// Three tries at most: the configured server, the service this process
// starts, and (when another copy of the game won the race for the port)
// that copy's service.
constexpr int kMaxAttempts = 3;

// What may wait in ENet's queues between two polls: room lists and a few
// seconds of match messages, with room to spare for a slow frame.
constexpr std::size_t kClientWaitingDataLimit = 4 * 1024 * 1024;

std::string embedded_bind_address(const std::string& host) {
    // ENet speaks IPv4: "localhost" and "::1" mean 127.0.0.1.
    return host.rfind("127.", 0) == 0 ? host : std::string("127.0.0.1");
}

}  // namespace

void EnetRoomClient::HostCloser::operator()(_ENetHost* host) const {
    if (host) enet_host_destroy(host);
}

EnetRoomClient::EnetRoomClient(ClientSettings settings)
    : settings_(std::move(settings)),
      session_([this](Delivery delivery,
                      std::vector<std::uint8_t> packet) { send_packet(delivery, std::move(packet)); },
               [this](const std::string& host, std::uint16_t port) { move_to(host, port); }) {}

EnetRoomClient::~EnetRoomClient() {
    if (peer_ && transport_up_) {
        enet_peer_disconnect_now(peer_, static_cast<enet_uint32>(DisconnectReason::ClientLeft));
    }
    close_transport();
    hosted_.reset();
}

std::string EnetRoomClient::hosted_service_address() const { return hosted_ ? hosted_->address() : std::string(); }

void EnetRoomClient::log(LogSeverity severity, const std::string& text) const {
    if (settings_.log) settings_.log(severity, text);
}

void EnetRoomClient::connect(std::string_view game_version) {
    // A closed transport whose loss is not yet reported may be replaced at once.
    if (host_)
        return session_.refuse_locally(Operation::Connect, RefusalReason::WrongState,
                                       "already connected or connecting");
    if (game_version.size() > kMaxGameVersionBytes)
        return session_.refuse_locally(Operation::Connect, RefusalReason::InvalidArgument,
                                       "game version text is longer than 32 bytes");
    game_version_ = std::string(game_version);
    target_host_ = settings_.server_host;
    target_port_ = settings_.server_port;
    moved_ = false;
    attempts_ = 0;
    session_.begin_connecting();
    start_attempt();
}

void EnetRoomClient::start_attempt() {
    close_transport();
    ++attempts_;
    if (!ensure_enet_initialized()) {
        log(LogSeverity::Warning, "ENet could not be initialised");
        return session_.transport_lost(DisconnectReason::ConnectFailed);
    }
    const auto address = resolve_address(target_host_, target_port_);
    if (!address) {
        log(LogSeverity::Warning, "cannot resolve the room service address '" + target_host_ + "'");
        return session_.transport_lost(DisconnectReason::ConnectFailed);
    }
    host_.reset(enet_host_create(nullptr, 1, kChannelCount, 0, 0));
    if (!host_) {
        log(LogSeverity::Warning, "cannot open a UDP socket for the room service");
        return session_.transport_lost(DisconnectReason::ConnectFailed);
    }
    // ENet would otherwise reassemble whatever a fragment header announces,
    // up to 32 MiB: nothing the service sends is bigger than its 16-bit length.
    host_->maximumPacketSize = kMaxServerPacketBytes;
    host_->maximumWaitingData = kClientWaitingDataLimit;
    peer_ = enet_host_connect(host_.get(), &*address, kChannelCount, 0);
    if (!peer_) {
        close_transport();
        return session_.transport_lost(DisconnectReason::ConnectFailed);
    }
    const std::uint32_t wait = is_this_machine(target_host_) ? settings_.local_connect_timeout_ms
                                                             : settings_.connect_timeout_ms;
    enet_peer_timeout(peer_, 0, wait, wait);
    enet_host_flush(host_.get());
}

void EnetRoomClient::close_transport() {
    host_.reset();
    peer_ = nullptr;
    transport_up_ = false;
    closing_ = false;
}

void EnetRoomClient::attempt_failed() {
    close_transport();
    const bool local = is_this_machine(target_host_);
    if (local && !moved_ && attempts_ < kMaxAttempts) {
        if (settings_.host_service_when_alone && settings_.embedded_service && !hosted_) {
            const EmbeddedServiceRequest request{embedded_bind_address(settings_.server_host), settings_.server_port,
                                                 game_version_};
            std::string error;
            hosted_ = settings_.embedded_service(request, hosted_log_.thread_safe_sink(), &error);
            if (hosted_) {
                log(LogSeverity::Debug,
                    "no room service answered on this machine; hosting it in this process at " + hosted_->address());
            } else {
                // Most likely another copy of the game took the port a moment ago: connect to it.
                log(LogSeverity::Debug, "could not host the room service (" + error + "); trying to connect again");
            }
            return start_attempt();
        }
    }
    log(LogSeverity::Warning, "no room service answered at " + target_host_ + ":" + std::to_string(target_port_));
    session_.transport_lost(DisconnectReason::ConnectFailed);
}

void EnetRoomClient::move_to(const std::string& host, std::uint16_t port) {
    if (peer_ && transport_up_) enet_peer_disconnect_now(peer_, static_cast<enet_uint32>(DisconnectReason::ClientLeft));
    target_host_ = host;
    target_port_ = port;
    moved_ = true;
    start_attempt();
}

void EnetRoomClient::disconnect() {
    if (state() == ClientState::Disconnected) return;
    if (peer_ && transport_up_) {
        enet_peer_disconnect_now(peer_, static_cast<enet_uint32>(DisconnectReason::ClientLeft));
    }
    close_transport();
    session_.transport_lost(DisconnectReason::ClientLeft);
}

void EnetRoomClient::send_packet(Delivery delivery, std::vector<std::uint8_t> packet) {
    if (!host_ || !peer_ || !transport_up_) return;
    const bool reliable = delivery == Delivery::Reliable;
    ENetPacket* p = enet_packet_create(packet.data(), packet.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!p) return;
    if (enet_peer_send(peer_, reliable ? kReliableChannel : kUnreliableChannel, p) != 0) enet_packet_destroy(p);
    last_sent_ms_ = steady_milliseconds();
}

void EnetRoomClient::service_transport() {
    ENetEvent event;
    while (host_ && enet_host_service(host_.get(), &event, 0) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                transport_up_ = true;
                enet_peer_timeout(peer_, 0, settings_.link_timeout_min_ms, settings_.link_timeout_max_ms);
                session_.transport_connected(game_version_);
                break;
            case ENET_EVENT_TYPE_RECEIVE: {
                const Delivery delivery = event.channelID == kUnreliableChannel ? Delivery::Unreliable
                                                                                : Delivery::Reliable;
                const bool ok = session_.receive(
                    std::span<const std::uint8_t>(event.packet->data, event.packet->dataLength), delivery);
                enet_packet_destroy(event.packet);
                if (!ok) {
                    log(LogSeverity::Warning, "the room service sent a packet that does not decode; disconnecting");
                    enet_peer_disconnect_now(peer_, static_cast<enet_uint32>(DisconnectReason::MalformedPacket));
                    close_transport();
                    session_.transport_lost(DisconnectReason::MalformedPacket);
                    return;
                }
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                if (!transport_up_) return attempt_failed();
                const auto reason = event.data != 0 ? static_cast<DisconnectReason>(event.data)
                                                    : DisconnectReason::ConnectionTimedOut;
                log(LogSeverity::Warning, "lost the room service: " + std::string(to_text(reason)));
                close_transport();
                session_.transport_lost(reason);
                return;
            }
            case ENET_EVENT_TYPE_NONE: break;
        }
    }
}

void EnetRoomClient::poll() {
    // A listener that polls from inside a report would reorder reports.
    if (polling_) return;
    polling_ = true;
    hosted_log_.drain(settings_.log);
    service_transport();
    if (transport_up_ && steady_milliseconds() - last_sent_ms_ >= settings_.keepalive_interval_ms) session_.ping();
    session_.dispatch(listeners_);
    // What the reports' handlers asked for goes out now, not a frame later.
    if (host_) enet_host_flush(host_.get());
    polling_ = false;
}

std::unique_ptr<RoomClient> make_enet_room_client(ClientSettings settings) {
    return std::make_unique<EnetRoomClient>(std::move(settings));
}

}  // namespace korvalin::net
