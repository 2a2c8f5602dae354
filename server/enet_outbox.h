#pragma once
// The Outbox on an ENet host: peer ids stand for ENet peers, so the logic
// never holds an ENet pointer, and a stale id simply finds nobody.
#include <enet/enet.h>

#include <span>
#include <string>
#include <unordered_map>

#include "server/outbox.h"

namespace korvalin::server {

class EnetOutbox final : public Outbox {
public:
    EnetOutbox() = default;

    // Called for ENet's connect event: gives the peer an id.
    PeerId adopt(ENetPeer& peer);
    // The id of a peer seen in an event; 0 for a peer that was never adopted or was reset.
    PeerId id_of(const ENetPeer& peer) const;
    // Called for ENet's disconnect event.
    void forget(ENetPeer& peer);
    // The packet of the receive event being handled: a send of exactly its
    // bytes with its delivery (the relay forwarding a match message) queues
    // that packet itself rather than a copy. The outbox holds a reference
    // meanwhile, so a peer reset during the handling cannot free it;
    // release_received() frees it unless a peer's queue still holds it, and
    // ENet frees it once the last has sent it.
    void hold_received(ENetPacket& packet);
    void release_received();

    void send(PeerId peer, Delivery delivery, std::span<const std::uint8_t> packet) override;
    void send_to_many(std::span<const PeerId> peers, Delivery delivery, std::span<const std::uint8_t> packet) override;
    void disconnect(PeerId peer, net::DisconnectReason reason, bool flush_first) override;
    void reset(PeerId peer) override;

private:
    ENetPeer* lookup(PeerId peer) const;
    ENetPacket* received_matching(std::span<const std::uint8_t> packet, Delivery delivery) const;
    std::unordered_map<PeerId, ENetPeer*> peers_;
    PeerId next_id_ = 1;
    ENetPacket* received_ = nullptr;
};

}  // namespace korvalin::server
