#pragma once
// The room service the client layer may start inside the game's own process
// when nothing answers on this machine. The client layer knows only this
// interface; the program that links the server as well hands it a factory
// (see server/embedded_room_service.h), so the client layer never depends on
// the server.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/transport/net_log.h"

namespace korvalin::net {

// What the client asks of a service it hosts: where to listen, which game
// version to serve.
struct EmbeddedServiceRequest {
    std::string bind_address;
    std::uint16_t port = 0;
    std::string game_version;
};

// A running service; it stops when destroyed.
class EmbeddedService {
public:
    virtual ~EmbeddedService() = default;
    // Where it listens, e.g. "127.0.0.1:47410".
    virtual std::string address() const = 0;
};

// Starts a service, or returns null and says why (the port is taken, say).
// The log sink may be called from the service's own thread.
using EmbeddedServiceFactory = std::function<std::unique_ptr<EmbeddedService>(const EmbeddedServiceRequest& request,
                                                                              LogSink log, std::string* error)>;

}  // namespace korvalin::net
