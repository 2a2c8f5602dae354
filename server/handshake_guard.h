#pragma once
// Keeps half-open connections from taking every peer slot of an ENet host.
// ENet gives a slot to every connect datagram and holds it, resending its
// answer, for up to half a minute when the handshake never completes: a few
// thousand forged datagrams would lock everyone out. ENet itself refuses
// connects from an address that already holds the per-address number of
// peers; this guard resets half-open peers that wait too long or exceed the
// limit (oldest first), and says so in one line when a flood starts and one
// when it is over.
#include <enet/enet.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/net/transport/net_log.h"
#include "server/outbox.h"

namespace korvalin::server {

struct HandshakeLimits {
    std::size_t max_half_open = 64;
    std::size_t max_peers_per_address = 64;
    std::int64_t half_open_timeout_ms = 2000;
};

struct HandshakeStats {
    std::uint64_t half_open = 0;  // right now
    std::uint64_t half_open_dropped_overdue = 0;
    std::uint64_t half_open_dropped_over_limit = 0;
    std::uint64_t floods_seen = 0;
};

class HandshakeGuard {
public:
    HandshakeGuard(ENetHost& host, HandshakeLimits limits, net::LogSink log);

    // Looks at every slot; call every few milliseconds (it is cheap: one pass
    // over the slots, at most ten times a second). A handshake is overdue
    // after the timeout in the host's serving time: of a long gap between two
    // sweeps (the host starved of CPU) only a few sweeps' worth counts.
    void sweep(TimeMs now);
    const HandshakeStats& stats() const { return stats_; }

private:
    struct Slot {
        enet_uint32 connect_id = 0;
        TimeMs since = 0;
        bool half_open = false;
    };
    void report(TimeMs now, std::size_t half_open, std::size_t dropped, enet_uint32 busiest_host,
                std::size_t busiest_count);
    void log(net::LogSeverity severity, const std::string& text) const;

    ENetHost& host_;
    HandshakeLimits limits_;
    net::LogSink log_;
    std::vector<Slot> slots_;
    HandshakeStats stats_;
    TimeMs next_sweep_ = 0;
    std::optional<TimeMs> last_sweep_;
    TimeMs served_ms_ = 0;  // the host's serving time, the clock of the waits
    // A flood lasts from the first sweep that had to act until ten quiet seconds.
    bool flooding_ = false;
    TimeMs flood_started_ = 0;
    TimeMs flood_last_seen_ = 0;
    std::uint64_t flood_dropped_ = 0;
    std::size_t flood_peak_half_open_ = 0;
};

}  // namespace korvalin::server
