#pragma once
// The room service on an ENet host (and, when asked, a WebSocket door): the standalone server's main loop, the
// service the game starts inside itself, and the one tests run on a free
// loopback port all use this.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/net/transport/net_log.h"
#include "server/room_server.h"
#include "server/server_config.h"
#include "server/server_stats.h"

namespace korvalin::server {

class RoomService {
public:
    // Opens the host; on failure (port taken, say) returns null and says why.
    static std::unique_ptr<RoomService> open(const ServerConfig& config, net::LogSink log, std::string* error,
                                             HostLinks links = {});
    ~RoomService();
    RoomService(const RoomService&) = delete;
    RoomService& operator=(const RoomService&) = delete;

    // The port actually bound (the free one picked when the config said 0).
    std::uint16_t port() const;
    // The WebSocket door's port; 0 when the config opens none.
    std::uint16_t ws_port() const;
    // The address and port the socket is bound to, e.g. "127.0.0.1:47410".
    std::string address() const;
    // Waits up to wait_ms for traffic, handles everything that arrived, runs
    // timeouts and room list updates, and sends what is due. Returns the
    // number of transport events handled.
    int service(int wait_ms);
    // Tells every client the service is going and sends it out.
    void shut_down();
    ServerStats stats() const;
    // The shortest time between two turns that have traffic, in microseconds.
    int turn_us() const;

private:
    struct Impl;
    explicit RoomService(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A room service running on its own thread until destroyed. The game uses it
// when it hosts the service itself; tests use it as a real server.
class RoomServiceThread {
public:
    static std::unique_ptr<RoomServiceThread> start(const ServerConfig& config, net::LogSink log, std::string* error,
                                                    HostLinks links = {});
    ~RoomServiceThread();
    RoomServiceThread(const RoomServiceThread&) = delete;
    RoomServiceThread& operator=(const RoomServiceThread&) = delete;

    std::uint16_t port() const { return port_; }
    std::uint16_t ws_port() const { return ws_port_; }
    const std::string& address() const { return address_; }
    // A copy of the counters, taken safely from another thread. They are
    // copied at the end of each turn, so they may lag what clients have
    // already seen by one turn; stats_after_next_turn() waits for a copy made
    // after the call (at most two seconds).
    ServerStats stats() const;
    ServerStats stats_after_next_turn() const;
    // The kernel's id of the service's thread (for its CPU time in /proc), 0 until it runs.
    long thread_id() const { return thread_id_; }
    // Keeps the service's thread on one core; false when the system refuses.
    bool pin_to_cpu(int cpu);

private:
    explicit RoomServiceThread(std::unique_ptr<RoomService> service);
    void run();

    std::unique_ptr<RoomService> service_;
    std::uint16_t port_;
    std::uint16_t ws_port_;
    std::string address_;
    std::atomic<bool> stop_{false};
    std::atomic<long> thread_id_{0};
    mutable std::mutex stats_mutex_;
    mutable std::condition_variable stats_copied_;
    ServerStats stats_;
    std::uint64_t turns_ = 0;  // copies made, under stats_mutex_
    std::thread thread_;
};

}  // namespace korvalin::server
