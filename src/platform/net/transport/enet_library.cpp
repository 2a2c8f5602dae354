#include "platform/net/transport/enet_library.h"

#include <mutex>

namespace korvalin::net {

bool ensure_enet_initialized() {
    // ENet's own state is process-wide (its time base among it), so the
    // initialisation is too. Reading the time once here fixes that base
    // before any second thread can race to set it.
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        ready = enet_initialize() == 0;
        if (ready) (void)enet_time_get();
    });
    return ready;
}

std::optional<ENetAddress> resolve_address(std::string_view host, std::uint16_t port) {
    if (!ensure_enet_initialized()) return std::nullopt;
    ENetAddress address{};
    const std::string name(host);
    if (enet_address_set_host(&address, name.c_str()) != 0) return std::nullopt;
    address.port = port;
    return address;
}

std::string address_text(const ENetAddress& address) {
    char ip[64] = {};
    if (enet_address_get_host_ip(&address, ip, sizeof ip) != 0) return "?:" + std::to_string(address.port);
    return std::string(ip) + ":" + std::to_string(address.port);
}

}  // namespace korvalin::net
