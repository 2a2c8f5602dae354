/*
 * Carries packets between the client and one room host over a single ENet peer. open() only starts
 * the connection; service() then pumps ENet without blocking, turns its events into reports, and
 * sets up_ once the link stands. Until then send() drops what it is given. Every way down goes
 * through release(), so host_, peer_ and up_ are reset together.
 */
#include "platform/net/enet_transport.h"

#include <enet/enet.h>

#include "platform/net/transport/enet_library.h"
#include "platform/net/wire/protocol_constants.h"

namespace korvalin::net {
namespace {

// What may wait in ENet's queues between two polls: room lists and a few
// seconds of match messages, with room to spare for a slow frame.
constexpr std::size_t kClientWaitingDataLimit = 4 * 1024 * 1024;

}  // namespace

void EnetTransport::HostCloser::operator()(_ENetHost* host) const {
    if (host) enet_host_destroy(host);
}

EnetTransport::~EnetTransport() { close(DisconnectReason::ClientLeft); }

void EnetTransport::release() {
    // Destroying the host frees its peers too, so peer_ would dangle if it were not cleared here.
    host_.reset();
    peer_ = nullptr;
    up_ = false;
}

bool EnetTransport::open(const std::string& host, std::uint16_t port, const TransportTimeouts& timeouts,
                         std::string* error) {
    release();
    timeouts_ = timeouts;
    if (!ensure_enet_initialized()) {
        *error = "ENet could not be initialised";
        return false;
    }
    const auto address = resolve_address(host, port);
    if (!address) {
        *error = "cannot resolve the room service address '" + host + "'";
        return false;
    }
    // No bind address makes this a client-only host; it has one peer slot and no bandwidth limits.
    host_.reset(enet_host_create(nullptr, 1, kChannelCount, 0, 0));
    if (!host_) {
        *error = "cannot open a UDP socket for the room service";
        return false;
    }
    // ENet would otherwise reassemble whatever a fragment header announces,
    // up to 32 MiB: nothing the service sends is bigger than its 16-bit length.
    host_->maximumPacketSize = kMaxServerPacketBytes;
    host_->maximumWaitingData = kClientWaitingDataLimit;
    peer_ = enet_host_connect(host_.get(), &*address, kChannelCount, 0);
    if (!peer_) {
        release();
        *error = "cannot start a connection to the room service";
        return false;
    }
    // Equal minimum and maximum make an unanswered attempt end after connect_ms, whatever the
    // round-trip estimate; service() swaps in the link timeouts on connect.
    enet_peer_timeout(peer_, 0, timeouts.connect_ms, timeouts.connect_ms);
    // The connect request is only queued so far; flushing sends it without waiting for the first
    // service().
    enet_host_flush(host_.get());
    return true;
}

void EnetTransport::close(DisconnectReason reason) {
    // Sends the reason at once and raises no disconnect event, which matters because release()
    // destroys the host straight after.
    if (peer_ && up_) enet_peer_disconnect_now(peer_, static_cast<enet_uint32>(reason));
    release();
}

void EnetTransport::send(Delivery delivery, std::span<const std::uint8_t> packet) {
    if (!host_ || !peer_ || !up_) return;
    const bool reliable = delivery == Delivery::Reliable;
    ENetPacket* p = enet_packet_create(packet.data(), packet.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (!p) return;
    // ENet owns the packet only when the send succeeds; on failure it must be freed here.
    if (enet_peer_send(peer_, reliable ? kReliableChannel : kUnreliableChannel, p) != 0) enet_packet_destroy(p);
}

void EnetTransport::flush() {
    if (host_) enet_host_flush(host_.get());
}

void EnetTransport::service(TransportEvents& events) {
    ENetEvent event;
    // host_ is tested again on each round because a report may have closed this transport.
    while (host_ && enet_host_service(host_.get(), &event, 0) > 0) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                up_ = true;
                enet_peer_timeout(peer_, 0, timeouts_.link_min_ms, timeouts_.link_max_ms);
                events.transport_up();
                break;
            case ENET_EVENT_TYPE_RECEIVE: {
                const Delivery delivery = event.channelID == kUnreliableChannel ? Delivery::Unreliable
                                                                                : Delivery::Reliable;
                const bool ok = events.transport_packet(
                    std::span<const std::uint8_t>(event.packet->data, event.packet->dataLength), delivery);
                // The span handed out points into this packet, so it can be freed only after the
                // report returns.
                enet_packet_destroy(event.packet);
                if (!ok) return;  // the client closed this transport
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                // Read before release() clears it.
                const bool was_up = up_;
                // ENet gives 0 when a peer times out, so 0 becomes ConnectionTimedOut; other
                // values are the reason the service sent.
                const auto reason = event.data != 0 ? static_cast<DisconnectReason>(event.data)
                                                    : DisconnectReason::ConnectionTimedOut;
                release();
                // The client may open this transport again from the report: nothing here touches it after.
                events.transport_down(reason, was_up);
                return;
            }
            case ENET_EVENT_TYPE_NONE: break;
        }
    }
}

}  // namespace korvalin::net
