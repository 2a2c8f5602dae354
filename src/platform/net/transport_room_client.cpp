/*
 * Drives a session over a transport from the frame loop. connect() sets the target and starts an
 * attempt; poll() services the transport, whose callbacks feed the session or mark the link up or
 * down, and then dispatches the resulting reports. An attempt that fails before the link came up
 * may start a service in this process and try again, while a loss after that ends the session's
 * connection. link_up_ gates outgoing packets, and attempts_ and moved_ limit the retries.
 */
#include "platform/net/transport_room_client.h"

#include "platform/net/net_basics.h"
#include "platform/net/wire/protocol_constants.h"

namespace korvalin::net {
namespace {

// Three tries at most: the configured server, the service this process
// starts, and (when another copy of the game won the race for the port)
// that copy's service.
constexpr int kMaxAttempts = 3;

std::string embedded_bind_address(const std::string& host) {
    // The hosted service speaks IPv4: "localhost" and "::1" mean 127.0.0.1.
    return host.rfind("127.", 0) == 0 ? host : std::string("127.0.0.1");
}

}  // namespace

TransportRoomClient::TransportRoomClient(ClientSettings settings, std::unique_ptr<ClientTransport> transport)
    : SessionRoomClient([this](Delivery delivery,
                               std::vector<std::uint8_t> packet) { send_packet(delivery, std::move(packet)); },
                        [this](const std::string& host, std::uint16_t port) { move_to(host, port); }),
      settings_(std::move(settings)),
      transport_(std::move(transport)) {}

TransportRoomClient::~TransportRoomClient() {
    // Members are destroyed in reverse order, which would drop hosted_ before transport_; closing
    // first ends the connection while the service in this process still exists.
    transport_->close(DisconnectReason::ClientLeft);
    hosted_.reset();
}

std::string TransportRoomClient::hosted_service_address() const { return hosted_ ? hosted_->address() : std::string(); }

void TransportRoomClient::log(LogSeverity severity, const std::string& text) const {
    if (settings_.log) settings_.log(severity, text);
}

void TransportRoomClient::connect(std::string_view game_version) {
    // A closed transport whose loss is not yet reported may be replaced at once.
    if (transport_->is_open())
        return session_.refuse_locally(Operation::Connect, RefusalReason::WrongState,
                                       "already connected or connecting");
    if (game_version.size() > kMaxGameVersionBytes)
        return session_.refuse_locally(Operation::Connect, RefusalReason::InvalidArgument,
                                       "game version text is longer than 32 bytes");
    game_version_ = std::string(game_version);
    // Reading the settings again returns to the configured server after an earlier hand-over
    // changed the target.
    target_host_ = settings_.server_host;
    target_port_ = settings_.server_port;
    moved_ = false;
    attempts_ = 0;
    session_.begin_connecting();
    start_attempt();
}

void TransportRoomClient::start_attempt() {
    link_up_ = false;
    ++attempts_;
    TransportTimeouts timeouts;
    timeouts.connect_ms = is_this_machine(target_host_) ? settings_.local_connect_timeout_ms
                                                        : settings_.connect_timeout_ms;
    timeouts.link_min_ms = settings_.link_timeout_min_ms;
    timeouts.link_max_ms = settings_.link_timeout_max_ms;
    std::string error;
    // An attempt that cannot even be opened ends here, without the retries of attempt_failed().
    if (!transport_->open(target_host_, target_port_, timeouts, &error)) {
        log(LogSeverity::Warning, error);
        session_.transport_lost(DisconnectReason::ConnectFailed);
    }
}

void TransportRoomClient::attempt_failed() {
    const bool local = is_this_machine(target_host_);
    // If hosting keeps failing, attempts 1 and 2 each lead to another try, and after attempt 3 the
    // test 3 < 3 fails and the loss is reported. If hosting succeeds after attempt 1, hosted_ is
    // set, so a failing attempt 2 is the last.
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

void TransportRoomClient::move_to(const std::string& host, std::uint16_t port) {
    transport_->close(DisconnectReason::ClientLeft);
    target_host_ = host;
    target_port_ = port;
    // Keeps attempt_failed() from hosting a service in place of the room host named here, even
    // when that host is this machine.
    moved_ = true;
    start_attempt();
}

void TransportRoomClient::disconnect() {
    if (state() == ClientState::Disconnected) return;
    transport_->close(DisconnectReason::ClientLeft);
    link_up_ = false;
    session_.transport_lost(DisconnectReason::ClientLeft);
}

void TransportRoomClient::send_packet(Delivery delivery, std::vector<std::uint8_t> packet) {
    if (!link_up_) return;
    transport_->send(delivery, packet);
    // Any packet postpones the keepalive, so pings go out only when nothing else was sent for the
    // interval.
    last_sent_ms_ = steady_milliseconds();
}

void TransportRoomClient::transport_up() {
    // Set before the session hears of the connection, or packets it sends in response would be
    // dropped by send_packet().
    link_up_ = true;
    session_.transport_connected(game_version_);
}

bool TransportRoomClient::transport_packet(std::span<const std::uint8_t> packet, Delivery delivery) {
    if (session_.receive(packet, delivery)) return true;
    log(LogSeverity::Warning, "the room service sent a packet that does not decode; disconnecting");
    transport_->close(DisconnectReason::MalformedPacket);
    link_up_ = false;
    session_.transport_lost(DisconnectReason::MalformedPacket);
    return false;
}

void TransportRoomClient::transport_down(DisconnectReason reason, bool was_up) {
    link_up_ = false;
    // A link that never came up counts as a failed attempt and may be retried; losing an
    // established one is reported at once.
    if (!was_up) return attempt_failed();
    log(LogSeverity::Warning, "lost the room service: " + std::string(to_text(reason)));
    session_.transport_lost(reason);
}

void TransportRoomClient::poll() {
    // A listener that polls from inside a report would reorder reports.
    if (polling_) return;
    polling_ = true;
    hosted_log_.drain(settings_.log);
    // Servicing comes before dispatch, so what arrives in this poll is also reported in it.
    transport_->service(*this);
    if (link_up_ && steady_milliseconds() - last_sent_ms_ >= settings_.keepalive_interval_ms) session_.ping();
    session_.dispatch(listeners_);
    // What the reports' handlers asked for goes out now, not a frame later.
    transport_->flush();
    polling_ = false;
}

}  // namespace korvalin::net
