/*
 * Splits the text at its last colon, checks the port and then the host, and writes the two results
 * only after every check has passed.
 */
#include "platform/net/server_address.h"

#include "platform/cli/quoted.h"

namespace korvalin::net {

bool parse_server_address(const std::string& text, std::uint16_t default_port, std::string& host, std::uint16_t& port) {
    const auto colon = text.rfind(':');
    std::string name = colon == std::string::npos ? text : text.substr(0, colon);
    std::uint16_t number = default_port;
    if (colon != std::string::npos) {
        const std::string digits = text.substr(colon + 1);
        // The five-digit cap keeps std::stoul from overflowing; "99999" still gets through here
        // and is refused by the range check below.
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const unsigned long value = std::stoul(digits);
        if (value < 1 || value > 65535) return false;
        number = static_cast<std::uint16_t>(value);
    }
    if (name.empty() || name.size() > 253 || name.find_first_of(" \t") != std::string::npos || !is_printable_utf8(name))
        return false;
    host = std::move(name);
    port = number;
    return true;
}

}  // namespace korvalin::net
