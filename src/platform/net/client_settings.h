#pragma once
// Where the client finds the room service, and how patient it is.
#include <cstdint>
#include <string>

#include "platform/net/embedded_service.h"
#include "platform/net/transport/net_log.h"
#include "platform/net/wire/protocol_constants.h"

namespace korvalin::net {

struct ClientSettings {
    // The default is this machine on the service's port: with nothing
    // listening there, the game hosts the service itself (see below).
    std::string server_host = "127.0.0.1";
    std::uint16_t server_port = kDefaultPort;
    // When the server is this machine and nothing answers, start the room
    // service inside this process and connect to it. Two copies of the game
    // on one machine then play each other with no set-up. The service is
    // started through embedded_service, which the program wires (the
    // client layer does not link the server); without one nothing is hosted.
    bool host_service_when_alone = true;
    EmbeddedServiceFactory embedded_service;
    // How long a connection attempt waits for an answer: short on this
    // machine, where an answer is immediate or never comes.
    std::uint32_t connect_timeout_ms = 5000;
    std::uint32_t local_connect_timeout_ms = 1000;
    // Once connected: the link is given up after this long without acknowledgements.
    std::uint32_t link_timeout_min_ms = 5000;
    std::uint32_t link_timeout_max_ms = 15000;
    // A ping goes out when nothing else has been sent for this long, so the
    // service does not take a waiting player for an idle connection.
    std::int64_t keepalive_interval_ms = 10000;
    LogSink log;
};

}  // namespace korvalin::net
