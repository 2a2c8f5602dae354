/*
 * Classifies a host by its text alone, without a name lookup, and supplies steady time for
 * measuring intervals.
 */
#include "platform/net/net_basics.h"

#include <arpa/inet.h>

#include <chrono>
#include <string>

namespace korvalin::net {

bool is_this_machine(std::string_view host) {
    if (host == "localhost" || host == "::1") return true;
    in_addr parsed{};
    const std::string text(host);
    // Other host names do not parse as dotted IPv4 and so count as remote.
    if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
    // 127.0.0.0/8 is loopback.
    return (ntohl(parsed.s_addr) >> 24) == 127;
}

std::int64_t steady_milliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace korvalin::net
