/*
 * Turns sends addressed by peer id into ENet calls. An id is given out on connect, kept both in
 * the map and in the ENet peer's data field, and dropped on disconnect or reset, after which a
 * send to it reaches nobody. While a receive event is handled its packet can be held, and a send
 * of those same bytes then queues that packet instead of a copy.
 */
#include "server/enet_outbox.h"

#include <cstdint>

#include "platform/net/wire/protocol_constants.h"

namespace korvalin::server {
namespace {

std::uint8_t channel_for(Delivery delivery) {
    return delivery == Delivery::Reliable ? net::kReliableChannel : net::kUnreliableChannel;
}

enet_uint32 flags_for(Delivery delivery) { return delivery == Delivery::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0; }

}  // namespace

PeerId EnetOutbox::adopt(ENetPeer& peer) {
    const PeerId id = next_id_++;
    // Ids run from 1 to kWebSocketPeerBit - 1; 0 is never given out, because id_of yields it for a
    // peer whose data is null.
    if (next_id_ == kWebSocketPeerBit) next_id_ = 1;
    peer.data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    peers_[id] = &peer;
    return id;
}

PeerId EnetOutbox::id_of(const ENetPeer& peer) const {
    return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer.data));
}

void EnetOutbox::forget(ENetPeer& peer) {
    peers_.erase(id_of(peer));
    peer.data = nullptr;
}

ENetPeer* EnetOutbox::lookup(PeerId peer) const {
    auto it = peers_.find(peer);
    return it == peers_.end() ? nullptr : it->second;
}

void EnetOutbox::send(PeerId peer, Delivery delivery, std::span<const std::uint8_t> packet) {
    const PeerId one[] = {peer};
    send_to_many(one, delivery, packet);
}

void EnetOutbox::hold_received(ENetPacket& packet) {
    release_received();
    received_ = &packet;
    ++received_->referenceCount;
}

void EnetOutbox::release_received() {
    // Each queue that took the packet added its own reference, so it is destroyed here only when
    // this one was the last.
    if (received_ && --received_->referenceCount == 0) enet_packet_destroy(received_);
    received_ = nullptr;
}

ENetPacket* EnetOutbox::received_matching(std::span<const std::uint8_t> packet, Delivery delivery) const {
    constexpr enet_uint32 kDeliveryFlags = ENET_PACKET_FLAG_RELIABLE | ENET_PACKET_FLAG_UNSEQUENCED |
                                           ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
    // Compares the address, not the contents: equal bytes in another buffer still get a new
    // packet.
    if (!received_ || packet.data() != received_->data || packet.size() != received_->dataLength) return nullptr;
    return (received_->flags & kDeliveryFlags) == flags_for(delivery) ? received_ : nullptr;
}

void EnetOutbox::send_to_many(std::span<const PeerId> peers, Delivery delivery, std::span<const std::uint8_t> packet) {
    // Forwarding the packet as received saves an allocation and a copy per relayed message.
    ENetPacket* received = received_matching(packet, delivery);
    ENetPacket* shared = received ? received : enet_packet_create(packet.data(), packet.size(), flags_for(delivery));
    if (!shared) return;
    for (PeerId id : peers) {
        ENetPeer* peer = lookup(id);
        if (peer && peer->state == ENET_PEER_STATE_CONNECTED) enet_peer_send(peer, channel_for(delivery), shared);
    }
    // ENet frees a packet when its last peer has sent it; one nobody took is ours to free.
    if (!received && shared->referenceCount == 0) enet_packet_destroy(shared);
}

void EnetOutbox::disconnect(PeerId peer, net::DisconnectReason reason, bool flush_first) {
    ENetPeer* p = lookup(peer);
    if (!p) return;
    const auto data = static_cast<enet_uint32>(reason);
    if (flush_first) {
        // Lets queued packets go out first, where enet_peer_disconnect discards them.
        enet_peer_disconnect_later(p, data);
    } else {
        enet_peer_disconnect(p, data);
    }
}

void EnetOutbox::reset(PeerId peer) {
    ENetPeer* p = lookup(peer);
    if (!p) return;
    // ENet raises no disconnect event for a reset, so the id must be dropped here, or the map
    // would keep pointing at a slot another client may take.
    forget(*p);
    enet_peer_reset(p);
}

}  // namespace korvalin::server
