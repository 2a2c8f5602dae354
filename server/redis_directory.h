#pragma once
// The room directory shared by several nodes through Redis. Each node keeps
// its own rooms in memory and writes them to Redis under its node key; one
// background thread, the only one that talks to Redis, renews that key (it
// expires when the node dies), reads the other live nodes' rooms every
// quarter second and carries out what the room hosts asked for. A room
// host's call never waits on Redis: it reads and changes memory, and what
// needs Redis answers Waiting until the thread has asked.
//
// When Redis stops answering (gone, restarted, or slower than the command
// timeout), the thread says so once, fails the questions waiting, and tries
// again with a growing pause; when Redis answers again it says so and writes
// this node's key, rooms and names again. Meanwhile the node plays on with
// its own rooms; joins that need another node are refused with the reason.
//
// Keys, all under the prefix: node:<id> (alive, expires), rooms:<id> (hash
// name -> room, expires with the node), names (hash name -> node id),
// order (creation counter), ticket:<number> (expires).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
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
    // A command unanswered this long counts as Redis lost.
    int command_timeout_ms = 500;
    // The pauses between attempts to reach Redis again grow up to this.
    int max_retry_ms = 2000;
};

class RedisDirectory final : public RoomDirectory {
public:
    // Connects (a node that cannot reach Redis at start does not start);
    // on failure returns null and says why.
    static std::shared_ptr<RedisDirectory> connect(const RedisSettings& settings, net::LogSink log, std::string* error);
    ~RedisDirectory() override;
    RedisDirectory(const RedisDirectory&) = delete;
    RedisDirectory& operator=(const RedisDirectory&) = delete;

    bool claim(const DirectoryRoom& room) override;
    void update(const std::string& name, std::uint8_t players) override;
    void release(const std::string& name) override;
    std::optional<DirectoryRoom> find(const std::string& name) const override;
    Answer find_fresh(const std::string& name, std::optional<DirectoryRoom>& room) override;
    std::size_t room_count() const override;
    std::vector<DirectoryRoom> list(std::size_t max) const override;
    std::uint64_t version() const override;
    std::uint64_t issue(const Ticket& ticket, TimeMs now) override;
    Answer issued(std::uint64_t ticket) override;
    Answer redeem(std::uint64_t ticket, TimeMs now, std::optional<Ticket>& out) override;

    const std::string& node_id() const { return settings_.node_id; }
    // Whether Redis answered the background thread's last command.
    bool reachable() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Listed {
        DirectoryRoom room;
        std::uint64_t order = 0;
        std::uint64_t serial = 0;  // which room of this name, on this node
        // Its name is this node's in the shared names hash. A name another
        // live node took first stays on this node only.
        bool named = false;
        bool name_lost = false;
    };
    template <class T>
    struct Result {
        Answer answer = Answer::Waiting;
        T value{};
        Clock::time_point since{};
    };
    struct ContextCloser {
        void operator()(redisContext* context) const;
    };
    using Context = std::unique_ptr<redisContext, ContextCloser>;
    // What the background thread took from the hosts' requests in one go.
    struct Batch;

    RedisDirectory(RedisSettings settings, net::LogSink log, Context context);
    void run();
    void reach_again();
    void lose(const std::string& why);
    bool serve();
    Batch take_requests();
    void publish(std::vector<Listed>& rooms, std::vector<std::string>& unsent);
    bool claim_name(Listed& listed);
    bool heartbeat();
    bool read_others();
    void prune(Clock::time_point now);
    void wake();
    // Under the lock: the answer the background thread left for `key`, taken
    // unless it is still Waiting, or else the question queued for it.
    template <class Key, class T>
    Answer take_or_ask(std::unordered_map<Key, Result<T>>& answers, std::set<Key>& questions, const Key& key, T& out);
    bool lost() const;
    void say(net::LogSeverity severity, const std::string& what) const;

    const RedisSettings settings_;
    const net::LogSink log_;
    // Only the background thread uses the connection.
    Context context_;
    Clock::time_point next_attempt_{};
    std::chrono::milliseconds retry_pause_{};
    Clock::time_point lost_at_{};
    Clock::time_point next_beat_{};
    Clock::time_point next_read_{};

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool work_ = false;
    bool stop_ = false;
    std::atomic<bool> reachable_{true};
    std::unordered_map<std::string, Listed> own_;
    std::unordered_map<std::string, Listed> others_;
    std::uint64_t version_ = 1;
    std::uint64_t next_serial_ = 0;
    // Requests for the background thread, and its answers.
    std::set<std::string> to_publish_;
    std::vector<std::string> to_release_;
    std::unordered_map<std::uint64_t, std::string> to_store_;
    std::set<std::uint64_t> to_redeem_;
    std::set<std::string> to_look_up_;
    std::unordered_map<std::uint64_t, Result<bool>> stored_;
    std::unordered_map<std::uint64_t, Result<std::optional<Ticket>>> redeemed_;
    std::unordered_map<std::string, Result<std::optional<DirectoryRoom>>> looked_up_;
    TicketNumbers numbers_;
    // Tickets for this node's own rooms (a hand-on between its room hosts):
    // kept in memory, so they need no Redis.
    LocalDirectory hand_ons_;
    std::thread thread_;
};

}  // namespace korvalin::server
