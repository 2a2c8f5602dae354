#include "server/redis_directory.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>

namespace korvalin::server {
namespace {

struct ReplyDeleter {
    void operator()(redisReply* reply) const {
        if (reply) freeReplyObject(reply);
    }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

// Every text put into a command goes as a counted argument (%b): names are
// the players', and no byte of them can change what the command does.
template <class... Args>
Reply command(redisContext* context, const char* format, Args... args) {
    if (!context) return nullptr;
    return Reply(static_cast<redisReply*>(redisCommand(context, format, args...)));
}

bool failed(const Reply& reply) { return !reply || reply->type == REDIS_REPLY_ERROR; }

std::string text_of(const redisReply* reply) {
    return reply && (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS)
               ? std::string(reply->str, reply->len)
               : std::string();
}

// A room as stored: order, maximum, flags, players, port and host, one a
// line (names and hosts hold no control characters).
std::string encode_room(const DirectoryRoom& room, std::uint64_t order) {
    std::ostringstream out;
    out << order << '\n'
        << int(room.settings.max_players) << '\n'
        << (room.settings.visible ? 1 : 0) + (room.settings.open ? 2 : 0) << '\n'
        << int(room.players) << '\n'
        << room.home.port << '\n'
        << room.home.host;
    return out.str();
}

bool decode_room(const std::string& name, const std::string& value, DirectoryRoom& room, std::uint64_t& order) {
    std::istringstream in(value);
    unsigned long long ordinal = 0;
    int max_players = 0, flags = 0, players = 0;
    unsigned port = 0;
    std::string host;
    if (!(in >> ordinal >> max_players >> flags >> players >> port)) return false;
    in.ignore(1);
    std::getline(in, host);
    if (max_players < 1 || max_players > 255 || players < 0 || players > 255 || port == 0 || port > 65535 ||
        host.empty())
        return false;
    room = DirectoryRoom{name,
                         wire::RoomSettings{static_cast<std::uint8_t>(max_players), (flags & 1) != 0, (flags & 2) != 0},
                         static_cast<std::uint8_t>(players), HostAddress{host, static_cast<std::uint16_t>(port)}};
    order = ordinal;
    return true;
}

std::string random_node_id() {
    TicketNumbers numbers;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(numbers.next()));
    return text;
}

redisContext* open_context(const RedisSettings& settings, std::string* error) {
    const timeval timeout{1, 0};
    redisContext* context = redisConnectWithTimeout(settings.host.c_str(), settings.port, timeout);
    if (!context || context->err) {
        if (error)
            *error = "cannot reach Redis at " + settings.host + ":" + std::to_string(settings.port) + ": " +
                     (context ? context->errstr : "out of memory");
        if (context) redisFree(context);
        return nullptr;
    }
    redisSetTimeout(context, timeout);
    return context;
}

// Deletes a name's claim only when this node holds it.
constexpr const char* kReleaseScript =
    "if redis.call('HGET', KEYS[1], ARGV[1]) == ARGV[2] then return redis.call('HDEL', KEYS[1], ARGV[1]) end return 0";

}  // namespace

void RedisDirectory::ContextCloser::operator()(redisContext* context) const {
    if (context) redisFree(context);
}

std::shared_ptr<RedisDirectory> RedisDirectory::connect(const RedisSettings& settings, net::LogSink log,
                                                        std::string* error) {
    RedisSettings s = settings;
    if (s.node_id.empty()) s.node_id = random_node_id();
    Context commands(open_context(s, error));
    if (!commands) return nullptr;
    Context background(open_context(s, error));
    if (!background) return nullptr;
    Reply pong = command(commands.get(), "PING");
    if (failed(pong)) {
        if (error) *error = "Redis at " + s.host + ":" + std::to_string(s.port) + " does not answer PING";
        return nullptr;
    }
    std::shared_ptr<RedisDirectory> directory(new RedisDirectory(std::move(s), std::move(log), std::move(commands),
                                                                 std::move(background)));
    return directory;
}

RedisDirectory::RedisDirectory(RedisSettings settings, net::LogSink log, Context commands, Context background)
    : settings_(std::move(settings)),
      log_(std::move(log)),
      commands_(std::move(commands)),
      background_(std::move(background)) {
    heartbeat(background_.get());
    read_others(background_.get());
    thread_ = std::thread([this] { run(); });
}

RedisDirectory::~RedisDirectory() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    // A node that stops cleanly leaves at once rather than when its key expires.
    const std::string node_key = settings_.prefix + "node:" + settings_.node_id;
    const std::string rooms_key = settings_.prefix + "rooms:" + settings_.node_id;
    command(commands_.get(), "DEL %b %b", node_key.data(), node_key.size(), rooms_key.data(), rooms_key.size());
}

void RedisDirectory::warn_once(const std::string& what) {
    if (!warned_.exchange(true) && log_) log_(net::LogSeverity::Warning, "room directory in Redis: " + what);
}

void RedisDirectory::run() {
    using clock = std::chrono::steady_clock;
    auto next_beat = clock::now();
    while (!stop_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(settings_.refresh_ms));
        if (clock::now() >= next_beat) {
            heartbeat(background_.get());
            next_beat = clock::now() + std::chrono::milliseconds(settings_.node_ttl_ms / 3);
        }
        read_others(background_.get());
    }
}

void RedisDirectory::heartbeat(redisContext* context) {
    const std::string node_key = settings_.prefix + "node:" + settings_.node_id;
    const std::string rooms_key = settings_.prefix + "rooms:" + settings_.node_id;
    Reply set = command(context, "SET %b 1 PX %d", node_key.data(), node_key.size(), settings_.node_ttl_ms);
    if (failed(set)) return warn_once("cannot renew this node's key; other nodes will drop its rooms");
    Reply expire = command(context, "PEXPIRE %b %d", rooms_key.data(), rooms_key.size(), settings_.node_ttl_ms);
    // Redis lost this node's rooms (restarted, say): write them again.
    if (!failed(expire) && expire->type == REDIS_REPLY_INTEGER && expire->integer == 0) {
        std::vector<Listed> rooms;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [name, listed] : own_) rooms.push_back(listed);
        }
        std::lock_guard lock(commands_mutex_);
        for (const auto& listed : rooms) write_room(listed);
    }
}

void RedisDirectory::read_others(redisContext* context) {
    std::unordered_map<std::string, Listed> seen;
    const std::string pattern = settings_.prefix + "node:*";
    const std::size_t id_at = settings_.prefix.size() + 5;
    std::string cursor = "0";
    do {
        Reply scan = command(context, "SCAN %b MATCH %b COUNT 1000", cursor.data(), cursor.size(), pattern.data(),
                             pattern.size());
        if (failed(scan) || scan->type != REDIS_REPLY_ARRAY || scan->elements != 2)
            return warn_once("cannot read the other nodes' rooms");
        cursor = text_of(scan->element[0]);
        const redisReply* keys = scan->element[1];
        for (std::size_t k = 0; k < keys->elements; ++k) {
            const std::string key = text_of(keys->element[k]);
            if (key.size() <= id_at) continue;
            const std::string id = key.substr(id_at);
            if (id == settings_.node_id) continue;
            const std::string rooms_key = settings_.prefix + "rooms:" + id;
            Reply rooms = command(context, "HGETALL %b", rooms_key.data(), rooms_key.size());
            if (failed(rooms) || rooms->type != REDIS_REPLY_ARRAY) continue;
            for (std::size_t i = 0; i + 1 < rooms->elements; i += 2) {
                Listed listed;
                const std::string name = text_of(rooms->element[i]);
                if (decode_room(name, text_of(rooms->element[i + 1]), listed.room, listed.order))
                    seen.emplace(name, std::move(listed));
            }
        }
    } while (cursor != "0");

    std::lock_guard lock(mutex_);
    auto same = [](const std::unordered_map<std::string, Listed>& a, const std::unordered_map<std::string, Listed>& b) {
        if (a.size() != b.size()) return false;
        for (const auto& [name, x] : a) {
            auto it = b.find(name);
            if (it == b.end()) return false;
            const Listed& y = it->second;
            if (x.order != y.order || x.room.players != y.room.players || !(x.room.home == y.room.home) ||
                !(x.room.settings == y.room.settings))
                return false;
        }
        return true;
    };
    if (same(seen, others_)) return;
    others_ = std::move(seen);
    ++version_;
}

void RedisDirectory::write_room(const Listed& listed) {
    const std::string rooms_key = settings_.prefix + "rooms:" + settings_.node_id;
    const std::string value = encode_room(listed.room, listed.order);
    const std::string& name = listed.room.name;
    Reply set = command(commands_.get(), "HSET %b %b %b", rooms_key.data(), rooms_key.size(), name.data(), name.size(),
                        value.data(), value.size());
    if (failed(set)) return warn_once("cannot write a room; other nodes may not list it");
    command(commands_.get(), "PEXPIRE %b %d", rooms_key.data(), rooms_key.size(), settings_.node_ttl_ms);
}

bool RedisDirectory::claim(const DirectoryRoom& room) {
    {
        std::lock_guard lock(mutex_);
        if (own_.contains(room.name) || others_.contains(room.name)) return false;
    }
    const std::string names_key = settings_.prefix + "names";
    const std::string order_key = settings_.prefix + "order";
    const std::string& id = settings_.node_id;
    std::lock_guard commands(commands_mutex_);
    redisContext* c = commands_.get();
    Reply taken = command(c, "HSETNX %b %b %b", names_key.data(), names_key.size(), room.name.data(), room.name.size(),
                          id.data(), id.size());
    if (failed(taken)) {
        // Redis is away: this node goes on with what it knows.
        warn_once("cannot claim room names; rooms are checked on this node only");
    } else if (taken->integer == 0) {
        Reply owner = command(c, "HGET %b %b", names_key.data(), names_key.size(), room.name.data(), room.name.size());
        const std::string holder = text_of(owner.get());
        if (holder != id) {
            const std::string node_key = settings_.prefix + "node:" + holder;
            Reply alive = command(c, "EXISTS %b", node_key.data(), node_key.size());
            if (failed(alive) || alive->integer != 0) return false;
            // The name's node is gone: the name is free again.
            command(c, "HSET %b %b %b", names_key.data(), names_key.size(), room.name.data(), room.name.size(),
                    id.data(), id.size());
        }
    }
    Reply order = command(c, "INCR %b", order_key.data(), order_key.size());
    Listed listed{room, !failed(order) && order->type == REDIS_REPLY_INTEGER
                            ? static_cast<std::uint64_t>(order->integer)
                            : 0};
    write_room(listed);
    std::lock_guard lock(mutex_);
    own_[room.name] = std::move(listed);
    ++version_;
    return true;
}

void RedisDirectory::update(const std::string& name, std::uint8_t players) {
    Listed copy;
    {
        std::lock_guard lock(mutex_);
        auto it = own_.find(name);
        if (it == own_.end() || it->second.room.players == players) return;
        it->second.room.players = players;
        ++version_;
        copy = it->second;
    }
    std::lock_guard commands(commands_mutex_);
    write_room(copy);
}

void RedisDirectory::release(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        if (own_.erase(name) == 0) return;
        ++version_;
    }
    const std::string rooms_key = settings_.prefix + "rooms:" + settings_.node_id;
    const std::string names_key = settings_.prefix + "names";
    const std::string& id = settings_.node_id;
    std::lock_guard commands(commands_mutex_);
    command(commands_.get(), "HDEL %b %b", rooms_key.data(), rooms_key.size(), name.data(), name.size());
    command(commands_.get(), "EVAL %s 1 %b %b %b", kReleaseScript, names_key.data(), names_key.size(), name.data(),
            name.size(), id.data(), id.size());
}

std::optional<DirectoryRoom> RedisDirectory::find(const std::string& name) const {
    std::lock_guard lock(mutex_);
    if (auto it = own_.find(name); it != own_.end()) return it->second.room;
    if (auto it = others_.find(name); it != others_.end()) return it->second.room;
    return std::nullopt;
}

std::optional<DirectoryRoom> RedisDirectory::find_fresh(const std::string& name) {
    if (auto known = find(name)) return known;
    // Not seen yet: the name's owner and its entry, straight from Redis.
    const std::string names_key = settings_.prefix + "names";
    std::lock_guard commands(commands_mutex_);
    Reply owner = command(commands_.get(), "HGET %b %b", names_key.data(), names_key.size(), name.data(), name.size());
    const std::string holder = text_of(owner.get());
    if (holder.empty() || holder == settings_.node_id) return std::nullopt;
    const std::string rooms_key = settings_.prefix + "rooms:" + holder;
    Reply entry = command(commands_.get(), "HGET %b %b", rooms_key.data(), rooms_key.size(), name.data(), name.size());
    Listed listed;
    if (failed(entry) || entry->type != REDIS_REPLY_STRING ||
        !decode_room(name, text_of(entry.get()), listed.room, listed.order))
        return std::nullopt;
    return listed.room;
}

std::size_t RedisDirectory::room_count() const {
    std::lock_guard lock(mutex_);
    return own_.size() + others_.size();
}

std::vector<DirectoryRoom> RedisDirectory::list(std::size_t max) const {
    std::vector<const Listed*> all;
    std::lock_guard lock(mutex_);
    all.reserve(own_.size() + others_.size());
    for (const auto& [name, listed] : own_) all.push_back(&listed);
    for (const auto& [name, listed] : others_) all.push_back(&listed);
    const std::size_t count = std::min(max, all.size());
    std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count), all.end(),
                      [](const Listed* a, const Listed* b) { return a->order < b->order; });
    std::vector<DirectoryRoom> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) out.push_back(all[i]->room);
    return out;
}

std::uint64_t RedisDirectory::version() const {
    std::lock_guard lock(mutex_);
    return version_;
}

std::uint64_t RedisDirectory::issue(const Ticket& ticket, TimeMs) {
    const std::uint64_t number = numbers_.next();
    const std::string key = settings_.prefix + "ticket:" + std::to_string(number);
    const std::string value = std::to_string(static_cast<int>(ticket.operation)) + "\n" + ticket.nickname + "\n" +
                              ticket.room;
    std::lock_guard commands(commands_mutex_);
    Reply set = command(commands_.get(), "SET %b %b PX %d", key.data(), key.size(), value.data(), value.size(),
                        static_cast<int>(kTicketLifetimeMs));
    if (failed(set)) warn_once("cannot store a ticket; the join it is for will be refused");
    return number;
}

std::optional<Ticket> RedisDirectory::redeem(std::uint64_t ticket, TimeMs) {
    const std::string key = settings_.prefix + "ticket:" + std::to_string(ticket);
    std::string value;
    {
        std::lock_guard commands(commands_mutex_);
        Reply got = command(commands_.get(), "GETDEL %b", key.data(), key.size());
        if (failed(got) || got->type != REDIS_REPLY_STRING) return std::nullopt;
        value = text_of(got.get());
    }
    const auto first = value.find('\n');
    const auto second = first == std::string::npos ? std::string::npos : value.find('\n', first + 1);
    if (second == std::string::npos) return std::nullopt;
    Ticket t;
    const int operation = std::atoi(value.substr(0, first).c_str());
    if (operation != static_cast<int>(net::Operation::JoinRoom) &&
        operation != static_cast<int>(net::Operation::JoinOrCreateRoom))
        return std::nullopt;
    t.operation = static_cast<net::Operation>(operation);
    t.nickname = value.substr(first + 1, second - first - 1);
    t.room = value.substr(second + 1);
    return t;
}

}  // namespace korvalin::server
