#pragma once
// The transport as the service's logic sees it: send bytes to peers, close
// a peer. The ENet host implements it; unit tests record what goes out.
#include <cstdint>
#include <span>

#include "platform/net/wire/messages.h"
#include "platform/net/wire/reasons.h"

namespace korvalin::server {

// The protocol's messages, as the server's code names them.
namespace wire = net::wire;

using PeerId = std::uint32_t;
using TimeMs = std::int64_t;

// WebSocket connections' ids have the top bit set; ENet peers' never do.
inline constexpr PeerId kWebSocketPeerBit = 0x80000000u;
inline constexpr bool is_websocket_peer(PeerId peer) { return (peer & kWebSocketPeerBit) != 0; }

enum class Delivery { Reliable, Unreliable };

class Outbox {
public:
    virtual ~Outbox() = default;
    virtual void send(PeerId peer, Delivery delivery, std::span<const std::uint8_t> packet) = 0;
    // One packet to many peers: the transport may share one buffer.
    virtual void send_to_many(std::span<const PeerId> peers, Delivery delivery,
                              std::span<const std::uint8_t> packet) = 0;
    // Closes the connection with a reason the client sees. With flush_first
    // the packets already queued (a refusal, say) go out before.
    virtual void disconnect(PeerId peer, net::DisconnectReason reason, bool flush_first) = 0;
    // Drops the connection at once, without telling the peer.
    virtual void reset(PeerId peer) = 0;
};

}  // namespace korvalin::server
