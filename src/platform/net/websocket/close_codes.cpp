#include "platform/net/websocket/close_codes.h"

namespace korvalin::net {

std::string websocket_url(const std::string& host, std::uint16_t port, bool tls) {
    const bool ipv6 = host.find(':') != std::string::npos;
    return (tls ? "wss://" : "ws://") + (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port) + "/";
}

std::uint16_t close_code_for(DisconnectReason reason) {
    return static_cast<std::uint16_t>(kReasonCloseCodeBase + static_cast<int>(reason));
}

DisconnectReason reason_of_close_code(int code) {
    // The door sends 4000 + one of the service's reasons (1 to 99); the
    // client layer's own (100 and up) never travel.
    if (code > kReasonCloseCodeBase && code < kReasonCloseCodeBase + 100)
        return static_cast<DisconnectReason>(code - kReasonCloseCodeBase);
    return DisconnectReason::ConnectionTimedOut;
}

}  // namespace korvalin::net
