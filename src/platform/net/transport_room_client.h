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

#include "platform/net/client_session.h"
#include "platform/net/client_settings.h"
#include "platform/net/client_transport.h"
#include "platform/net/listener_list.h"
#include "platform/net/log_relay.h"
#include "platform/net/room_client.h"

namespace korvalin::net {

class TransportRoomClient : public RoomClient, private TransportEvents {
public:
    TransportRoomClient(ClientSettings settings, std::unique_ptr<ClientTransport> transport);
    ~TransportRoomClient() override;
    TransportRoomClient(const TransportRoomClient&) = delete;
    TransportRoomClient& operator=(const TransportRoomClient&) = delete;

    void poll() override;
    void add_listener(RoomListener& listener) override { listeners_.add(listener); }
    void remove_listener(RoomListener& listener) override { listeners_.remove(listener); }

    void connect(std::string_view game_version) override;
    void disconnect() override;
    ClientState state() const override { return session_.state(); }

    void join_lobby() override { session_.join_lobby(); }
    bool in_lobby() const override { return session_.in_lobby(); }
    const std::vector<RoomInfo>& room_list() const override { return session_.room_list(); }

    void create_room(std::string_view name, const RoomOptions& options) override {
        session_.create_room(name, options);
    }
    void join_room(std::string_view name) override { session_.join_room(name); }
    void join_or_create_room(std::string_view name, const RoomOptions& options) override {
        session_.join_or_create_room(name, options);
    }
    void leave_room() override { session_.leave_room(); }
    bool in_room() const override { return session_.in_room(); }
    const std::string& room_name() const override { return session_.room_name(); }
    const RoomOptions& room_options() const override { return session_.room_options(); }
    int player_count() const override { return static_cast<int>(session_.players().size()); }
    const std::vector<Player>& players() const override { return session_.players(); }
    int master_actor() const override { return session_.master_actor(); }
    const std::string& room_scene() const override { return session_.room_scene(); }

    int local_actor() const override { return session_.local_actor(); }
    const std::string& local_nickname() const override { return session_.local_nickname(); }
    void set_nickname(std::string_view nickname) override { session_.set_nickname(nickname); }

    bool send_message(std::uint8_t code, std::span<const std::uint8_t> payload, Delivery delivery, ObjectId object = 0,
                      int target = 0) override {
        return session_.send_message(code, payload, delivery, object, target);
    }
    void load_scene_for_room(std::string_view scene) override { session_.load_scene_for_room(scene); }
    ObjectId instantiate(std::string_view template_name, std::span<const std::uint8_t> data) override {
        return session_.instantiate(template_name, data);
    }
    void destroy_object(ObjectId object) override { session_.destroy_object(object); }
    void transfer_ownership(ObjectId object, int new_owner) override { session_.transfer_ownership(object, new_owner); }
    int owner_of(ObjectId object) const override { return session_.owner_of(object); }
    std::optional<SessionSnapshot> session_snapshot() const override { return session_.snapshot(); }
    void set_session_tap(SessionTap tap) override { session_.set_tap(std::move(tap)); }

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
    ClientSession session_;
    ListenerList listeners_;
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
