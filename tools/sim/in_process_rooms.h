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

#include "platform/net/room_client.h"
#include "platform/net/session_room_client.h"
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

class InProcessRoomClient final : public net::SessionRoomClient {
public:
    InProcessRoomClient(InProcessRooms& rooms, server::PeerId peer);
    ~InProcessRoomClient() override;

    void poll() override;
    void connect(std::string_view game_version) override;
    void disconnect() override;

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
    std::deque<Packet> inbox_;
    bool connected_ = false;
};

}  // namespace korvalin::sim
