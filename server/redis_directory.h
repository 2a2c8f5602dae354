#pragma once
// The room directory shared by several nodes through Redis. Each node keeps
// its own rooms in memory and writes them to Redis under its node key; a
// background thread renews that key (it expires when the node dies) and
// reads the other live nodes' rooms every quarter second, so a room list
// never waits on Redis. Names are claimed in one shared hash, taken over
// from nodes that are gone; tickets live in Redis until redeemed or void.
//
// Keys, all under the prefix: node:<id> (alive, expires), rooms:<id> (hash
// name -> room, expires with the node), names (hash name -> node id),
// order (creation counter), ticket:<number> (expires).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/net/transport/net_log.h"
#include "server/room_directory.h"

struct redisContext;

namespace korvalin::server {

struct RedisSettings {
    std::string host = "127.0.0.1";
    std::uint16_t port = 6379;
    std::string prefix = "korvalin:";
    std::string node_id;  // empty: a random one
    // A node that has not renewed its key for this long is gone.
    int node_ttl_ms = 3000;
    int refresh_ms = 250;
};

class RedisDirectory final : public RoomDirectory {
public:
    // Connects (twice: one connection for the hosts, one for the
    // background thread); on failure returns null and says why.
    static std::shared_ptr<RedisDirectory> connect(const RedisSettings& settings, net::LogSink log, std::string* error);
    ~RedisDirectory() override;

    bool claim(const DirectoryRoom& room) override;
    void update(const std::string& name, std::uint8_t players) override;
    void release(const std::string& name) override;
    std::optional<DirectoryRoom> find(const std::string& name) const override;
    std::optional<DirectoryRoom> find_fresh(const std::string& name) override;
    std::size_t room_count() const override;
    std::vector<DirectoryRoom> list(std::size_t max) const override;
    std::uint64_t version() const override;
    std::uint64_t issue(const Ticket& ticket, TimeMs now) override;
    std::optional<Ticket> redeem(std::uint64_t ticket, TimeMs now) override;

    const std::string& node_id() const { return settings_.node_id; }

private:
    struct Listed {
        DirectoryRoom room;
        std::uint64_t order = 0;
    };
    struct ContextCloser {
        void operator()(redisContext* context) const;
    };
    using Context = std::unique_ptr<redisContext, ContextCloser>;

    RedisDirectory(RedisSettings settings, net::LogSink log, Context commands, Context background);
    void run();
    void heartbeat(redisContext* context);
    void read_others(redisContext* context);
    void write_room(const Listed& listed);
    void warn_once(const std::string& what);

    RedisSettings settings_;
    net::LogSink log_;
    std::mutex commands_mutex_;  // the hosts' connection
    Context commands_;
    Context background_;

    mutable std::mutex mutex_;
    std::unordered_map<std::string, Listed> own_;
    std::unordered_map<std::string, Listed> others_;
    std::uint64_t version_ = 1;
    std::atomic<bool> warned_{false};
    std::atomic<bool> stop_{false};
    TicketNumbers numbers_;
    std::thread thread_;
};

}  // namespace korvalin::server
