#pragma once
// One node of the room service: a lone room host with both roles (the
// default, as the game hosts it), or several room hosts, one per thread,
// behind a front host on the public port. The front says hello to each new
// client and hands it on to the least busy room host; every room host has
// the lobby (the list comes from the directory all share) and the rooms
// created on it, and hands a client that joins a room elsewhere on to that
// room's host with a one-time ticket.
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/net/transport/net_log.h"
#include "server/room_directory.h"
#include "server/room_service.h"
#include "server/server_config.h"

namespace korvalin::server {

struct NodeConfig {
    ServerConfig host;  // every room host's settings; `port` is the node's public one
    // 1: one host with both roles on that port. More: a front host there and
    // this many room hosts on the following ports (or free ones for port 0).
    int room_hosts = 1;
    // The address clients are told to reach the room hosts at; empty: the bind address.
    std::string advertise_host;
    // Room host i keeps to the i-th core the process may use (cores shared in
    // turn when there are fewer): left to itself, the scheduler now and then
    // puts two busy hosts on one core, and their clients wait.
    bool pin_hosts = false;
};

struct HostReport {
    std::string role;  // "front", "room host" or "lone host"
    std::string address;
    ServerStats stats;
    long thread_id = 0;  // the host's thread, for its CPU time in /proc
};

class RoomNode {
public:
    // Starts every host on its thread; on failure returns null and says why.
    // Without a directory the node keeps one in memory.
    static std::unique_ptr<RoomNode> start(const NodeConfig& config, net::LogSink log, std::string* error,
                                           std::shared_ptr<RoomDirectory> directory = nullptr);
    ~RoomNode();
    RoomNode(const RoomNode&) = delete;
    RoomNode& operator=(const RoomNode&) = delete;

    // Where clients connect: the front, or the lone host.
    const std::string& address() const { return public_->address(); }
    std::uint16_t port() const { return public_->port(); }
    // Where WebSocket clients come in; 0 without a WebSocket door.
    std::uint16_t ws_port() const { return public_->ws_port(); }
    // The room hosts' addresses as clients are told them.
    const std::vector<HostAddress>& room_host_addresses() const { return addresses_; }
    std::vector<HostReport> report() const;
    // The sum over every host.
    ServerStats stats() const;
    const RoomDirectory& directory() const { return *directory_; }

private:
    RoomNode() = default;
    // The room host with the fewest sessions, counting those handed to it
    // that have not arrived yet; ties go round robin. A host has at most its
    // window of newcomers on their way at once (at most half its handshake
    // slots), so under a CPU shortage they arrive at the rate it serves them
    // instead of timing out and trying again.
    Placement place_newcomer();
    void pin_room_hosts(const net::LogSink& log);

    NodeConfig config_;
    std::shared_ptr<RoomDirectory> directory_;
    std::vector<std::unique_ptr<RoomServiceThread>> room_hosts_;
    std::vector<HostAddress> addresses_;
    std::unique_ptr<RoomServiceThread> front_;  // stopped first: it hands clients to the room hosts
    RoomServiceThread* public_ = nullptr;
    // Newcomers handed to one room host that it has not seen arrive yet,
    // oldest first: each connection the host counts answers the oldest, and
    // one not there after a while has gone elsewhere or given up.
    struct Handoffs {
        std::deque<std::chrono::steady_clock::time_point> on_their_way;
        std::uint64_t connections_seen = 0;  // the host's sessions_total when last looked at
        std::uint64_t drops_seen = 0;        // the host's dropped handshakes when last looked at
        // How many may be on their way at once: one more for each arrival,
        // half as many after a handshake the host dropped or a newcomer that
        // never came, so it follows the rate the host serves them at.
        double window = 16;
    };
    std::mutex placing_;
    std::size_t next_host_ = 0;
    std::vector<Handoffs> handoffs_;
};

}  // namespace korvalin::server
