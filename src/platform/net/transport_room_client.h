#pragma once
// The room client over any transport: the session's state and reports, the
// connection attempts and hand-overs to other room hosts, keepalive pings,
// and hosting the service in this process when the server is this machine
// and nothing answers. What carries the packets is the transport's business
// (ENet for the desktop game, WebSocket for the browser's); nothing above
// this layer sees which one it is.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/client_settings.h"
#include "platform/net/client_transport.h"
#include "platform/net/log_relay.h"
#include "platform/net/session_room_client.h"

namespace korvalin::net {

class TransportRoomClient : public SessionRoomClient, private TransportEvents {
public:
    TransportRoomClient(ClientSettings settings, std::unique_ptr<ClientTransport> transport);
    ~TransportRoomClient() override;
    TransportRoomClient(const TransportRoomClient&) = delete;
    TransportRoomClient& operator=(const TransportRoomClient&) = delete;

    void poll() override;
    void connect(std::string_view game_version) override;
    void disconnect() override;

    // True once this client started the room service in its own process.
    bool hosts_service() const { return hosted_ != nullptr; }
    // Where that service listens ("127.0.0.1:47410"), or empty.
    std::string hosted_service_address() const;

private:
    void transport_up() override;
    bool transport_packet(std::span<const std::uint8_t> packet, Delivery delivery) override;
    void transport_down(DisconnectReason reason, bool was_up) override;

    void start_attempt();
    // The service handed this client on to another room host.
    void move_to(const std::string& host, std::uint16_t port);
    void attempt_failed();
    void send_packet(Delivery delivery, std::vector<std::uint8_t> packet);
    void log(LogSeverity severity, const std::string& text) const;

    ClientSettings settings_;
    std::unique_ptr<ClientTransport> transport_;
    std::string game_version_;
    // Where the current attempt goes: the configured server, or the room
    // host the service handed this client on to.
    std::string target_host_;
    std::uint16_t target_port_ = 0;
    bool moved_ = false;
    bool link_up_ = false;
    int attempts_ = 0;
    std::int64_t last_sent_ms_ = 0;
    bool polling_ = false;
    LogRelay hosted_log_;
    std::unique_ptr<EmbeddedService> hosted_;
};

}  // namespace korvalin::net
