#include "server/handshake_guard.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "platform/net/transport/enet_library.h"

namespace korvalin::server {
namespace {

constexpr TimeMs kSweepIntervalMs = 100;
// A handshake's wait counts only the time its host could serve it: of a gap
// between two sweeps, at most this much (a host short of CPU sweeps late).
constexpr TimeMs kMostCreditedGapMs = 3 * kSweepIntervalMs;
constexpr TimeMs kFloodQuietMs = 10000;

// Slots a client holds before its connect event: ENet answered the connect
// and waits for the acknowledgement that completes the handshake.
bool is_half_open(const ENetPeer& peer) {
    return peer.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || peer.state == ENET_PEER_STATE_CONNECTION_PENDING;
}

// Cuts the text at its last colon to drop the port; text without a colon is kept whole.
std::string host_text(enet_uint32 host) {
    ENetAddress address{};
    address.host = host;
    std::string text = net::address_text(address);
    return text.substr(0, text.rfind(':'));
}

}  // namespace

HandshakeGuard::HandshakeGuard(ENetHost& host, HandshakeLimits limits, net::LogSink log)
    : host_(host), limits_(limits), log_(std::move(log)), slots_(host.peerCount) {
    // ENet counts every peer of an address that is not itself connecting out.
    host_.duplicatePeers = std::max<std::size_t>(1, limits_.max_peers_per_address);
}

void HandshakeGuard::log(net::LogSeverity severity, const std::string& text) const {
    if (log_) log_(severity, text);
}

void HandshakeGuard::sweep(TimeMs now) {
    if (now < next_sweep_) return;
    next_sweep_ = now + kSweepIntervalMs;
    // Waits are timed in the host's serving time: when the machine starves the
    // host, handshakes that could not be answered are not its clients' fault,
    // and dropping them would only have the clients try again, and again.
    if (last_sweep_) served_ms_ += std::clamp<TimeMs>(now - *last_sweep_, 0, kMostCreditedGapMs);
    last_sweep_ = now;
    const TimeMs served = served_ms_;

    struct Waiting {
        TimeMs since;
        std::size_t index;
    };
    std::vector<Waiting> waiting;
    std::unordered_map<enet_uint32, std::size_t> per_host;
    std::size_t dropped = 0;
    for (std::size_t i = 0; i < host_.peerCount; ++i) {
        ENetPeer& peer = host_.peers[i];
        Slot& slot = slots_[i];
        if (peer.state != ENET_PEER_STATE_DISCONNECTED) ++per_host[peer.address.host];
        if (!is_half_open(peer)) {
            slot.half_open = false;
            continue;
        }
        // A slot reused by another handshake since the last sweep starts its wait anew.
        if (!slot.half_open || slot.connect_id != peer.connectID) slot = Slot{peer.connectID, served, true};
        if (served - slot.since >= limits_.half_open_timeout_ms) {
            enet_peer_reset(&peer);
            slot.half_open = false;
            ++stats_.half_open_dropped_overdue;
            ++dropped;
        } else {
            waiting.push_back({slot.since, i});
        }
    }
    if (waiting.size() > limits_.max_half_open) {
        const std::size_t excess = waiting.size() - limits_.max_half_open;
        std::nth_element(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(excess), waiting.end(),
                         [](const Waiting& a, const Waiting& b) { return a.since < b.since; });
        for (std::size_t k = 0; k < excess; ++k) {
            enet_peer_reset(&host_.peers[waiting[k].index]);
            slots_[waiting[k].index].half_open = false;
        }
        stats_.half_open_dropped_over_limit += excess;
        dropped += excess;
        waiting.resize(limits_.max_half_open);
    }
    stats_.half_open = waiting.size();

    enet_uint32 busiest_host = 0;
    std::size_t busiest_count = 0;
    for (const auto& [address, count] : per_host)
        if (count > busiest_count) {
            busiest_host = address;
            busiest_count = count;
        }
    report(now, waiting.size() + dropped, dropped, busiest_host, busiest_count);
}

void HandshakeGuard::report(TimeMs now, std::size_t half_open, std::size_t dropped, enet_uint32 busiest_host,
                            std::size_t busiest_count) {
    // An address at its limit counts as a flood even if nothing was dropped, and its fully
    // connected peers count towards that limit.
    const bool address_full = busiest_count >= limits_.max_peers_per_address;
    const bool under_attack = dropped > 0 || address_full;
    if (under_attack) {
        // Renewed by every sweep that finds trouble, so the quiet time is measured from the last
        // of them.
        flood_last_seen_ = now;
        flood_dropped_ += dropped;
        flood_peak_half_open_ = std::max(flood_peak_half_open_, half_open);
        if (!flooding_) {
            flooding_ = true;
            flood_started_ = now;
            ++stats_.floods_seen;
            log(net::LogSeverity::Warning,
                "connection flood: " + std::to_string(half_open) + " half-open connections (limit " +
                    std::to_string(limits_.max_half_open) + ", " + std::to_string(dropped) +
                    " dropped), busiest address " + host_text(busiest_host) + " with " + std::to_string(busiest_count) +
                    " peers (limit " + std::to_string(limits_.max_peers_per_address) +
                    "); half-open connections are dropped after " + std::to_string(limits_.half_open_timeout_ms) +
                    " ms");
        }
    } else if (flooding_ && now - flood_last_seen_ >= kFloodQuietMs) {
        flooding_ = false;
        // The duration leaves out the quiet time: a flood from 20000 to 25500 is reported as 5 s,
        // although this line comes at 35500 or later.
        log(net::LogSeverity::Warning,
            "connection flood over after " + std::to_string((flood_last_seen_ - flood_started_) / 1000) +
                " s: " + std::to_string(flood_dropped_) + " half-open connections dropped, at most " +
                std::to_string(flood_peak_half_open_) + " at once");
        // The next flood must start its total and peak from zero.
        flood_dropped_ = 0;
        flood_peak_half_open_ = 0;
    }
}

}  // namespace korvalin::server
