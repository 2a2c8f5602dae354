#pragma once
// The connection under the room client: it carries the wire packets between
// the client's session and one room host, and nothing else. ENet over UDP is
// one (enet_transport.h), WebSocket the other (websocket/). The client
// drives it from poll() only: it opens, sends, closes, and asks it to deliver
// what happened since the last call; a transport never calls back at any
// other time.
#include <cstdint>
#include <span>
#include <string>

#include "platform/net/room_types.h"

namespace korvalin::net {

// How patient one connection is (from ClientSettings).
struct TransportTimeouts {
    std::uint32_t connect_ms = 5000;   // until the link stands
    std::uint32_t link_min_ms = 5000;  // once it stands: given up after this long without answers
    std::uint32_t link_max_ms = 15000;
};

// What a transport reports from service().
class TransportEvents {
public:
    virtual ~TransportEvents() = default;
    // The link stands: packets may be sent.
    virtual void transport_up() = 0;
    // One packet as it came; false when it does not decode (the client then closes).
    virtual bool transport_packet(std::span<const std::uint8_t> packet, Delivery delivery) = 0;
    // The link is gone, or never came up (`was_up` false: nothing answered).
    // The transport is closed when this is called.
    virtual void transport_down(DisconnectReason reason, bool was_up) = 0;
};

class ClientTransport {
public:
    virtual ~ClientTransport() = default;
    // Starts connecting to host:port, closing any earlier link first. False
    // (with why in `error`) when it cannot even start; service() then reports nothing.
    virtual bool open(const std::string& host, std::uint16_t port, const TransportTimeouts& timeouts,
                      std::string* error) = 0;
    // Sends what can go out and delivers what arrived, in order, to `events`.
    virtual void service(TransportEvents& events) = 0;
    // Ignored unless the link stands.
    virtual void send(Delivery delivery, std::span<const std::uint8_t> packet) = 0;
    // Pushes what send() queued onto the network now.
    virtual void flush() = 0;
    // Closes at once, telling the other end why when the link stands. No
    // report follows.
    virtual void close(DisconnectReason reason) = 0;
    // True from open() until the link is gone or closed.
    virtual bool is_open() const = 0;
};

}  // namespace korvalin::net
