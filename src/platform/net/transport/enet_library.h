#pragma once
// ENet needs one process-wide initialisation before any host is made; this
// does it once, from whichever thread gets there first.
#include <enet/enet.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/net_basics.h"

namespace korvalin::net {

// True when ENet is ready for use.
bool ensure_enet_initialized();

// Looks up a host name or dotted address; nothing when it cannot be resolved.
std::optional<ENetAddress> resolve_address(std::string_view host, std::uint16_t port);

// "127.0.0.1:47410", for log lines.
std::string address_text(const ENetAddress& address);

}  // namespace korvalin::net
