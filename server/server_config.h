#pragma once
// Everything the room service can be told: where it listens, which game
// version it serves, and the limits it holds every client to.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/wire/protocol_constants.h"

namespace korvalin::server {

struct ClientLimitsConfig {
    double messages_per_second = 60.0;
    double message_burst = 120.0;
    double bytes_per_second = 32.0 * 1024.0;
    double byte_burst = 64.0 * 1024.0;
    double rooms_per_minute = 10.0;
    // Messages dropped for being over the limits within one throttle episode
    // (throttled messages less than a second apart) before the client is cut off.
    int throttle_tolerance = 240;
};

// The WebSocket door beside the ENet host: off unless enabled. Browsers
// and native clients speak the same wire messages through it.
struct WebSocketConfig {
    bool enabled = false;
    std::uint16_t port = 0;  // 0: any free port
    // Origins a browser may connect from, exactly as it sends them
    // ("https://play.example.org"). A request without an Origin header comes
    // from a program, not a web page, and is let in.
    std::vector<std::string> origins;
    // TCP connections that have not finished the upgrade: at most this many
    // at once (the oldest go first), each for at most upgrade_timeout_ms.
    std::size_t max_upgrading = 64;
    std::int64_t upgrade_timeout_ms = 2000;
    // Connections from one IP address held at once, upgrading ones included.
    std::size_t max_per_address = 64;
    // What one client's connection may hold unsent: over unreliable_queue_bytes
    // unreliable messages to it are dropped, over max_queued_bytes it is cut
    // off as a reader too slow to keep up.
    std::size_t unreliable_queue_bytes = 16 * 1024;
    std::size_t max_queued_bytes = 256 * 1024;
    // A message sent in more frames than this is refused as a fragment flood.
    std::size_t max_fragments = 8;
    // With both set, the door speaks TLS (wss://) with this PEM certificate
    // chain and its PEM private key; with neither, plain ws://.
    std::string cert_file;
    std::string key_file;
    bool tls() const { return !cert_file.empty() || !key_file.empty(); }
};

struct ServerConfig {
    // Loopback by default: a service started inside the game serves only this machine.
    std::string bind_address = "127.0.0.1";
    std::uint16_t port = net::kDefaultPort;  // 0: any free port
    std::string game_version = "0.1";
    std::size_t max_sessions = 4000;  // ENet allows 4095 peers per host
    std::size_t max_rooms = 100000;
    // Bounds the memory one room can make the service hold (data is at most 512 bytes).
    std::size_t max_objects_per_room = 256;
    int max_room_players = net::kMaxPlayersPerRoom;
    ClientLimitsConfig limits;
    // A connection that has not said hello within this time is dropped.
    std::int64_t handshake_timeout_ms = 5000;
    // ENet's handshake before that: a slot answered but not yet acknowledged
    // is half-open. At most this many at once (the oldest go first), each for
    // at most half_open_timeout_ms, and at most max_peers_per_address peers
    // from one address, so forged connect datagrams cannot fill every slot.
    std::size_t max_half_open = 64;
    std::int64_t half_open_timeout_ms = 2000;
    std::size_t max_peers_per_address = 64;
    // A client that sends nothing at all for this long is dropped; the
    // client layer sends a ping when it has been quiet for a while.
    std::int64_t idle_timeout_ms = 60000;
    // ENet's own link timeouts: a peer that stops acknowledging is gone.
    std::uint32_t link_timeout_min_ms = 5000;
    std::uint32_t link_timeout_max_ms = 15000;
    // Room list updates to one lobby member are at least this far apart.
    std::int64_t room_list_interval_ms = 100;
    // Under traffic, a room host's turns are at least this far apart. 0 (the
    // default): a turn as soon as datagrams arrive; a turn visits only the
    // peers with work, so waiting to gather traffic saves little and adds
    // its whole length to every relayed message.
    int turn_us = 0;
    // A connection being closed that lingers longer than this is reset.
    std::int64_t closing_grace_ms = 3000;
    WebSocketConfig websocket;
};

}  // namespace korvalin::server
