#pragma once
// Counters the room service keeps; tests and the load driver read them.
#include <cstdint>

namespace korvalin::server {

// The WebSocket door's own counters: what it turned away and why.
struct WebSocketStats {
    std::uint64_t sessions_total = 0;  // upgrades completed
    std::uint64_t upgrading = 0;       // right now
    std::uint64_t refused_origin = 0;
    std::uint64_t refused_not_upgrade = 0;  // plain HTTP or a broken upgrade request
    std::uint64_t refused_tls = 0;          // a TLS handshake that failed (a ws:// client at a wss:// door, say)
    std::uint64_t upgrade_timeouts = 0;
    std::uint64_t upgrades_dropped_over_limit = 0;
    std::uint64_t refused_per_address = 0;  // over the connections one address may hold
    std::uint64_t refused_text = 0;
    std::uint64_t refused_oversized = 0;
    std::uint64_t refused_fragment_flood = 0;
    std::uint64_t slow_readers = 0;
    std::uint64_t unreliable_dropped = 0;  // unreliable messages not queued to a backed-up reader
};

struct ServerStats {
    std::uint64_t sessions = 0;  // connections now open
    std::uint64_t sessions_total = 0;
    std::uint64_t lobby_members = 0;
    std::uint64_t rooms = 0;
    std::uint64_t rooms_created_total = 0;
    std::uint64_t room_joins_total = 0;
    std::uint64_t messages_relayed = 0;
    std::uint64_t room_list_updates_sent = 0;
    std::uint64_t refusals = 0;
    // Messages dropped because the sender spoke for another actor, or for an
    // object it does not own, or sent something it may not.
    std::uint64_t dropped_foreign_actor = 0;
    std::uint64_t dropped_not_owner = 0;
    std::uint64_t dropped_not_in_room = 0;
    std::uint64_t dropped_bad_target = 0;
    std::uint64_t throttled_messages = 0;
    // Finished matches recorded; results refused (not about the sender's
    // own object or not reliable, a winner who is not in the room, a second
    // one for a room); claims of victory while the opponent was still heard.
    std::uint64_t match_results = 0;
    std::uint64_t dropped_bad_result = 0;
    std::uint64_t unconfirmed_results = 0;
    // Why connections were closed by the server.
    std::uint64_t disconnected_malformed = 0;
    std::uint64_t disconnected_oversized = 0;
    std::uint64_t disconnected_unknown_message = 0;
    std::uint64_t disconnected_protocol_violation = 0;
    std::uint64_t disconnected_version_mismatch = 0;
    std::uint64_t disconnected_rate_limited = 0;
    std::uint64_t disconnected_handshake_timeout = 0;
    std::uint64_t disconnected_idle_timeout = 0;
    std::uint64_t disconnected_server_full = 0;
    // Handshakes ENet answered that were never completed: now, and dropped
    // for waiting too long or for being over the limit; floods reported.
    std::uint64_t half_open = 0;
    std::uint64_t half_open_dropped_overdue = 0;
    std::uint64_t half_open_dropped_over_limit = 0;
    std::uint64_t connection_floods = 0;
    // Clients handed on to another room host (new ones by a front host, and joins).
    std::uint64_t redirects = 0;
    std::uint64_t newcomers_held = 0;  // on a front: new clients that waited for a room host to take them
    WebSocketStats websocket;
};

}  // namespace korvalin::server
