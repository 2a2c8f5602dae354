#pragma once
// The room service inside the runner's process, without sockets: the
// service's own logic (server/RoomServer) with the game's client protocol
// (ClientSession) on each side, packets handed over in memory. A packet a
// client sends reaches the service at once; what the service sends waits in
// the client's inbox until the client's next poll(), which its game makes
// once per frame. So every instance sees the same reports at the same frame
// on every run: time (the runner's frame clock) and order are the script's.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/client_session.h"
#include "platform/net/listener_list.h"
#include "platform/net/room_client.h"
#include "server/outbox.h"
#include "server/room_server.h"

namespace korvalin::sim {

class InProcessRoomClient;

class InProcessRooms final : public server::Outbox {
public:
    InProcessRooms();
    // A client for one game; it lives as long as that game keeps it.
    std::unique_ptr<net::RoomClient> make_client();
    // The service's clock, in milliseconds: timeouts and room list pacing.
    void tick(std::int64_t now_ms);
    std::int64_t now() const { return now_; }
    const server::ServerStats& stats() const { return server_->stats(); }

    // Outbox
    void send(server::PeerId peer, server::Delivery delivery, std::span<const std::uint8_t> packet) override;
    void send_to_many(std::span<const server::PeerId> peers, server::Delivery delivery,
                      std::span<const std::uint8_t> packet) override;
    void disconnect(server::PeerId peer, net::DisconnectReason reason, bool flush_first) override;
    void reset(server::PeerId peer) override;

private:
    friend class InProcessRoomClient;
    void attach(server::PeerId peer, InProcessRoomClient* client) { clients_[peer] = client; }
    void detach(server::PeerId peer) { clients_.erase(peer); }

    std::unique_ptr<server::RoomServer> server_;
    std::unordered_map<server::PeerId, InProcessRoomClient*> clients_;
    std::vector<server::PeerId> closed_;  // told to the service at its next tick, outside its own calls
    server::PeerId next_peer_ = 1;
    std::int64_t now_ = 0;
};

class InProcessRoomClient final : public net::RoomClient {
public:
    InProcessRoomClient(InProcessRooms& rooms, server::PeerId peer);
    ~InProcessRoomClient() override;

    void poll() override;
    void add_listener(net::RoomListener& listener) override { listeners_.add(listener); }
    void remove_listener(net::RoomListener& listener) override { listeners_.remove(listener); }

    void connect(std::string_view game_version) override;
    void disconnect() override;
    net::ClientState state() const override { return session_.state(); }

    void join_lobby() override { session_.join_lobby(); }
    bool in_lobby() const override { return session_.in_lobby(); }
    const std::vector<net::RoomInfo>& room_list() const override { return session_.room_list(); }
    void create_room(std::string_view name, const net::RoomOptions& options) override {
        session_.create_room(name, options);
    }
    void join_room(std::string_view name) override { session_.join_room(name); }
    void join_or_create_room(std::string_view name, const net::RoomOptions& options) override {
        session_.join_or_create_room(name, options);
    }
    void leave_room() override { session_.leave_room(); }
    bool in_room() const override { return session_.in_room(); }
    const std::string& room_name() const override { return session_.room_name(); }
    const net::RoomOptions& room_options() const override { return session_.room_options(); }
    int player_count() const override { return static_cast<int>(session_.players().size()); }
    const std::vector<net::Player>& players() const override { return session_.players(); }
    int master_actor() const override { return session_.master_actor(); }
    const std::string& room_scene() const override { return session_.room_scene(); }
    int local_actor() const override { return session_.local_actor(); }
    const std::string& local_nickname() const override { return session_.local_nickname(); }
    void set_nickname(std::string_view nickname) override { session_.set_nickname(nickname); }
    bool send_message(std::uint8_t code, std::span<const std::uint8_t> payload, net::Delivery delivery,
                      net::ObjectId object = 0, int target = 0) override {
        return session_.send_message(code, payload, delivery, object, target);
    }
    void load_scene_for_room(std::string_view scene) override { session_.load_scene_for_room(scene); }
    net::ObjectId instantiate(std::string_view template_name, std::span<const std::uint8_t> data) override {
        return session_.instantiate(template_name, data);
    }
    void destroy_object(net::ObjectId object) override { session_.destroy_object(object); }
    void transfer_ownership(net::ObjectId object, int new_owner) override {
        session_.transfer_ownership(object, new_owner);
    }
    int owner_of(net::ObjectId object) const override { return session_.owner_of(object); }
    std::optional<net::SessionSnapshot> session_snapshot() const override { return session_.snapshot(); }
    void set_session_tap(net::SessionTap tap) override { session_.set_tap(std::move(tap)); }

private:
    friend class InProcessRooms;
    struct Packet {
        net::Delivery delivery;
        std::vector<std::uint8_t> bytes;
    };
    void deliver(net::Delivery delivery, std::span<const std::uint8_t> packet) {
        inbox_.push_back({delivery, {packet.begin(), packet.end()}});
    }
    void closed_by_service(net::DisconnectReason reason);
    void send_packet(net::Delivery delivery, std::vector<std::uint8_t> packet);

    InProcessRooms& rooms_;
    server::PeerId peer_;
    net::ClientSession session_;
    net::ListenerList listeners_;
    std::deque<Packet> inbox_;
    bool connected_ = false;
};

}  // namespace korvalin::sim
