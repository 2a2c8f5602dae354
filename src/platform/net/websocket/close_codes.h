#pragma once
// What the room service's WebSocket door and its clients agree on beyond the
// wire packets: the address of the door, and how a disconnect reason travels
// in a close frame (code 4000 + the reason, its name as the text).
#include <cstdint>
#include <string>

#include "platform/net/wire/reasons.h"

namespace korvalin::net {

constexpr int kReasonCloseCodeBase = 4000;

// "ws://127.0.0.1:47411/" ("ws://[::1]:47411/" for an IPv6 address);
// "wss://..." over TLS.
std::string websocket_url(const std::string& host, std::uint16_t port, bool tls = false);

// The close code a client sends when it leaves for `reason`.
std::uint16_t close_code_for(DisconnectReason reason);

// The reason a close code carries: 4000 + a reason, else a link lost without one.
DisconnectReason reason_of_close_code(int code);

}  // namespace korvalin::net
