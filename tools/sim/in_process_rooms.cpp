/*
 * Carries packets between the clients and the room service by direct calls, keyed by peer number.
 * A client is in the map only from connect until either side ends the connection, and packets for
 * a peer not in it are dropped. An end asked for by the service is queued and reported back at the
 * next tick, while a client's own is reported at once. The rooms object must outlive its clients,
 * which use it when destroyed while connected.
 */
#include "sim/in_process_rooms.h"

#include <fmt/format.h>

#include <utility>

namespace korvalin::sim {

namespace {

server::ServerConfig in_process_config() {
    server::ServerConfig config;
    config.port = 0;
    return config;
}

net::Delivery to_net(server::Delivery d) {
    return d == server::Delivery::Reliable ? net::Delivery::Reliable : net::Delivery::Unreliable;
}

}  // namespace

InProcessRooms::InProcessRooms()
    : server_(std::make_unique<server::RoomServer>(in_process_config(), *this,
                                                   [](net::LogSeverity, std::string_view) {})) {}

std::unique_ptr<net::RoomClient> InProcessRooms::make_client() {
    return std::make_unique<InProcessRoomClient>(*this, next_peer_++);
}

void InProcessRooms::tick(std::int64_t now_ms) {
    now_ = now_ms;
    // The list is emptied before the loop, so a disconnect the service asks for while being told
    // of another goes into a fresh list and waits for the next tick.
    for (server::PeerId peer : std::exchange(closed_, {})) server_->on_disconnect(peer, now_);
    server_->tick(now_);
}

void InProcessRooms::send(server::PeerId peer, server::Delivery delivery, std::span<const std::uint8_t> packet) {
    if (auto it = clients_.find(peer); it != clients_.end()) it->second->deliver(to_net(delivery), packet);
}

void InProcessRooms::send_to_many(std::span<const server::PeerId> peers, server::Delivery delivery,
                                  std::span<const std::uint8_t> packet) {
    for (server::PeerId peer : peers) send(peer, delivery, packet);
}

void InProcessRooms::disconnect(server::PeerId peer, net::DisconnectReason reason, bool /*flush_first*/) {
    if (auto it = clients_.find(peer); it != clients_.end()) {
        InProcessRoomClient* client = it->second;
        // Taken out of the map first, so nothing more is delivered to it while its session hears
        // of the loss.
        clients_.erase(it);
        client->closed_by_service(reason);
    }
    closed_.push_back(peer);
}

void InProcessRooms::reset(server::PeerId peer) { disconnect(peer, net::DisconnectReason::ConnectionTimedOut, false); }

// The base gets its sender before rooms_ and peer_ are set, so the sender must not run until
// construction is over.
InProcessRoomClient::InProcessRoomClient(InProcessRooms& rooms, server::PeerId peer)
    : SessionRoomClient([this](net::Delivery d, std::vector<std::uint8_t> p) { send_packet(d, std::move(p)); }),
      rooms_(rooms),
      peer_(peer) {}

InProcessRoomClient::~InProcessRoomClient() { disconnect(); }

void InProcessRoomClient::send_packet(net::Delivery delivery, std::vector<std::uint8_t> packet) {
    if (!connected_) return;
    rooms_.server_->on_receive(peer_, delivery == net::Delivery::Reliable ? 0 : 1, packet, rooms_.now());
}

void InProcessRoomClient::connect(std::string_view game_version) {
    if (connected_) return;
    session_.begin_connecting();
    connected_ = true;
    // Attached before the service is told, so that anything it sends from on_connect already finds
    // the inbox.
    rooms_.attach(peer_, this);
    rooms_.server_->on_connect(peer_, fmt::format("127.0.0.1:{}", 50000 + peer_), rooms_.now());
    session_.transport_connected(std::string(game_version));
}

void InProcessRoomClient::disconnect() {
    if (!connected_) return;
    // Cleared first, so a second call, even one made from within transport_lost, returns at once
    // and send_packet drops late packets.
    connected_ = false;
    rooms_.detach(peer_);
    rooms_.server_->on_disconnect(peer_, rooms_.now());
    inbox_.clear();
    session_.transport_lost(net::DisconnectReason::ClientLeft);
}

void InProcessRoomClient::closed_by_service(net::DisconnectReason reason) {
    connected_ = false;
    session_.transport_lost(reason);
}

void InProcessRoomClient::poll() {
    while (!inbox_.empty()) {
        Packet p = std::move(inbox_.front());
        inbox_.pop_front();
        session_.receive(p.bytes, p.delivery);
    }
    session_.dispatch(listeners_);
}

}  // namespace korvalin::sim
