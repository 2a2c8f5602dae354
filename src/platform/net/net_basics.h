#pragma once
// Small facts every transport of the client layer and the service share:
// which host names mean this machine, and the one clock the network code reads.
#include <cstdint>
#include <string_view>

namespace korvalin::net {

// True for names and addresses that mean this machine.
bool is_this_machine(std::string_view host);

// Milliseconds of a steady clock; the only clock the network code reads.
std::int64_t steady_milliseconds();

}  // namespace korvalin::net
