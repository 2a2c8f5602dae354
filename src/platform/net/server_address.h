#pragma once
// A room service's address as a player writes it: "host" or "host:port".
#include <cstdint>
#include <string>

namespace korvalin::net {

// A host of printable characters without spaces (at most 253 bytes) and an
// optional port 1 to 65535; without a port, `default_port`. False, leaving
// host and port alone, when the text is not such an address.
bool parse_server_address(const std::string& text, std::uint16_t default_port, std::string& host, std::uint16_t& port);

}  // namespace korvalin::net
