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
    // A null context gives a null reply, which failed() counts as an error, so callers need just
    // one check. In the format each %b takes two arguments, a pointer and a size_t; an int as the
    // size would upset the reading of the rest.
    if (!context) return nullptr;
    return Reply(static_cast<redisReply*>(redisCommand(context, format, args...)));
}

// hiredis returns null when the connection broke or timed out, and an error reply when the server
// refused the command. Nil is not a failure: a missing field passes here and has to be told by its
// type.
bool failed(const Reply& reply) { return !reply || reply->type == REDIS_REPLY_ERROR; }

// Null, nil and integer replies come out empty, so a caller can treat a missing field as empty
// text.
std::string text_of(const redisReply* reply) {
    return reply && (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS)
               ? std::string(reply->str, reply->len)
               : std::string();
}

// A room as stored: order, maximum, flags, players, port, host and the
// host's WebSocket port (0: none), one a line (names and hosts hold no
// control characters). The WebSocket port comes last: a node that reads no
// further than the host still reads these, and an entry without it is a
// host without a WebSocket door.
std::string encode_room(const DirectoryRoom& room, std::uint64_t order) {
    std::ostringstream out;
    out << order << '\n'
        << int(room.settings.max_players) << '\n'
        << (room.settings.visible ? 1 : 0) + (room.settings.open ? 2 : 0) << '\n'
        << int(room.players) << '\n'
        << room.home.port << '\n'
        << room.home.host << '\n'
        << room.home.ws_port;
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
    unsigned ws_port = 0;
    if (!(in >> ws_port)) ws_port = 0;
    if (max_players < 1 || max_players > 255 || players < 0 || players > 255 || port == 0 || port > 65535 ||
        host.empty() || ws_port > 65535)
        return false;
    room = DirectoryRoom{name,
                         wire::RoomSettings{static_cast<std::uint8_t>(max_players), (flags & 1) != 0, (flags & 2) != 0},
                         static_cast<std::uint8_t>(players),
                         HostAddress{host, static_cast<std::uint16_t>(port), static_cast<std::uint16_t>(ws_port)}};
    order = ordinal;
    return true;
}

std::string random_node_id() {
    TicketNumbers numbers;
    // Sixteen hex digits, padded with zeros, and the closing NUL.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(numbers.next()));
    return text;
}

redisContext* open_context(const RedisSettings& settings, std::string* error) {
    const timeval timeout{settings.command_timeout_ms / 1000, (settings.command_timeout_ms % 1000) * 1000};
    redisContext* context = redisConnectWithTimeout(settings.host.c_str(), settings.port, timeout);
    if (!context || context->err) {
        if (error)
            *error = "cannot reach Redis at " + settings.host + ":" + std::to_string(settings.port) + ": " +
                     (context ? context->errstr : "out of memory");
        if (context) redisFree(context);
        return nullptr;
    }
    redisSetTimeout(context, timeout);
    Reply pong = command(context, "PING");
    if (failed(pong)) {
        if (error)
            *error = "Redis at " + settings.host + ":" + std::to_string(settings.port) + " does not answer PING" +
                     (context->err ? std::string(": ") + context->errstr : std::string());
        redisFree(context);
        return nullptr;
    }
    return context;
}

// Deletes a name's claim only when this node holds it.
constexpr const char* kReleaseScript =
    "if redis.call('HGET', KEYS[1], ARGV[1]) == ARGV[2] then return redis.call('HDEL', KEYS[1], ARGV[1]) end return 0";

// Hands a gone node's name to this one, unless another node took it first.
constexpr const char* kTakeOverScript =
    "if redis.call('HGET', KEYS[1], ARGV[1]) == ARGV[2] then redis.call('HSET', KEYS[1], ARGV[1], ARGV[3]) return 1 "
    "end return 0";

// Keeps the creation counter past the given order (a restarted Redis starts
// it again from nothing, and new rooms would be listed before old ones).
constexpr const char* kRaiseOrderScript =
    "if tonumber(redis.call('GET', KEYS[1]) or '0') < tonumber(ARGV[1]) then redis.call('SET', KEYS[1], ARGV[1]) "
    "end return 0";

// Rooms not yet given their place in the shared order sort after every room
// that has one, in the order they were made here.
constexpr std::uint64_t kUnordered = std::uint64_t{1} << 62;

// Answers nobody came back for are dropped after this long.
constexpr auto kAnswerKept = std::chrono::seconds(30);
// A room looked up in Redis serves the joins of the next moment only.
constexpr auto kLookupFresh = std::chrono::milliseconds(1000);

bool same_rooms(const auto& a, const auto& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [name, x] : a) {
        auto it = b.find(name);
        if (it == b.end()) return false;
        const auto& y = it->second;
        if (x.order != y.order || x.room.players != y.room.players || !(x.room.home == y.room.home) ||
            !(x.room.settings == y.room.settings))
            return false;
    }
    return true;
}

std::optional<Ticket> decode_ticket(const std::string& value) {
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

}  // namespace

void RedisDirectory::ContextCloser::operator()(redisContext* context) const {
    if (context) redisFree(context);
}

struct RedisDirectory::Batch {
    std::vector<std::string> release;
    std::vector<Listed> publish;
    std::unordered_map<std::uint64_t, std::string> store;
    std::set<std::uint64_t> redeem;
    std::set<std::string> look_up;
};

std::shared_ptr<RedisDirectory> RedisDirectory::connect(const RedisSettings& settings, net::LogSink log,
                                                        std::string* error) {
    RedisSettings s = settings;
    if (s.node_id.empty()) s.node_id = random_node_id();
    Context context(open_context(s, error));
    if (!context) return nullptr;
    return std::shared_ptr<RedisDirectory>(new RedisDirectory(std::move(s), std::move(log), std::move(context)));
}

RedisDirectory::RedisDirectory(RedisSettings settings, net::LogSink log, Context context)
    : settings_(std::move(settings)), log_(std::move(log)), context_(std::move(context)) {
    // The first beat and read before any host starts: the first lists are complete.
    const auto now = Clock::now();
    if (heartbeat() && read_others()) {
        next_beat_ = now + std::chrono::milliseconds(settings_.node_ttl_ms / 3);
        next_read_ = now + std::chrono::milliseconds(settings_.refresh_ms);
    } else {
        lose(context_ && context_->err ? context_->errstr : "it refused a command");
    }
    thread_ = std::thread([this] { run(); });
}

RedisDirectory::~RedisDirectory() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    // A node that stops cleanly leaves at once rather than when its key expires.
    const std::string node_key = settings_.prefix + "node:" + settings_.node_id;
    const std::string rooms_key = settings_.prefix + "rooms:" + settings_.node_id;
    command(context_.get(), "DEL %b %b", node_key.data(), node_key.size(), rooms_key.data(), rooms_key.size());
}

void RedisDirectory::say(net::LogSeverity severity, const std::string& what) const {
    if (log_) log_(severity, "room directory in Redis: " + what);
}

bool RedisDirectory::reachable() const { return reachable_; }

bool RedisDirectory::lost() const { return !context_ || context_->err != 0; }

void RedisDirectory::wake() {
    work_ = true;
    wake_.notify_one();
}

void RedisDirectory::run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        const auto until = context_ ? std::min(next_beat_, next_read_) : next_attempt_;
        wake_.wait_until(lock, until, [&] { return stop_ || (work_ && context_); });
        if (stop_) break;
        work_ = false;
        lock.unlock();
        if (!context_) {
            if (Clock::now() >= next_attempt_) reach_again();
        } else if (!serve()) {
            lose(context_->err ? context_->errstr : "it refused a command");
        }
        lock.lock();
    }
}

void RedisDirectory::lose(const std::string& why) {
    context_.reset();
    const auto now = Clock::now();
    const bool was_reachable = reachable_.exchange(false);
    if (was_reachable) {
        lost_at_ = now;
        retry_pause_ = std::chrono::milliseconds(100);
        say(net::LogSeverity::Warning, "lost Redis at " + settings_.host + ":" + std::to_string(settings_.port) + " (" +
                                           why +
                                           "); trying again. Until it answers, this node lists and plays its own "
                                           "rooms only, and joins of other nodes' rooms are refused");
    } else {
        retry_pause_ = std::min(retry_pause_ * 2, std::chrono::milliseconds(settings_.max_retry_ms));
    }
    next_attempt_ = now + retry_pause_;

    // Nothing waits for an answer that will not come; the rooms and names go
    // to Redis again once it answers.
    std::lock_guard lock(mutex_);
    for (auto& [number, result] : stored_)
        if (result.answer == Answer::Waiting) result = {Answer::Unavailable, false, now};
    to_store_.clear();
    for (std::uint64_t number : to_redeem_) redeemed_[number] = {Answer::Unavailable, std::nullopt, now};
    to_redeem_.clear();
    for (const std::string& name : to_look_up_) looked_up_[name] = {Answer::Unavailable, std::nullopt, now};
    to_look_up_.clear();
    for (auto& [name, listed] : own_) {
        listed.named = false;
        to_publish_.insert(name);
    }
    if (!others_.empty()) {
        others_.clear();
        ++version_;
    }
}

void RedisDirectory::reach_again() {
    Context context(open_context(settings_, nullptr));
    if (!context) return lose("not answering");
    context_ = std::move(context);
    // Redis may have restarted empty: this node's key, rooms and names again.
    std::uint64_t latest = 0;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [name, listed] : own_)
            if (listed.order < kUnordered) latest = std::max(latest, listed.order);
    }
    const std::string order_key = settings_.prefix + "order";
    const std::string order = std::to_string(latest);
    command(context_.get(), "EVAL %s 1 %b %b", kRaiseOrderScript, order_key.data(), order_key.size(), order.data(),
            order.size());
    next_beat_ = next_read_ = Clock::now();
    if (!serve()) return lose(context_ && context_->err ? context_->errstr : "it refused a command");
    reachable_ = true;
    std::size_t rooms = 0;
    {
        std::lock_guard lock(mutex_);
        rooms = own_.size();
    }
    const auto away = std::chrono::duration<double>(Clock::now() - lost_at_).count();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", away);
    say(net::LogSeverity::Warning, "Redis at " + settings_.host + ":" + std::to_string(settings_.port) +
                                       " answers again after " + seconds + " s; this node's " + std::to_string(rooms) +
                                       " rooms are published again");
}

RedisDirectory::Batch RedisDirectory::take_requests() {
    Batch batch;
    std::lock_guard lock(mutex_);
    batch.release = std::move(to_release_);
    to_release_.clear();
    for (const std::string& name : to_publish_)
        if (auto it = own_.find(name); it != own_.end()) batch.publish.push_back(it->second);
    to_publish_.clear();
    batch.store = std::move(to_store_);
    to_store_.clear();
    batch.redeem = std::move(to_redeem_);
    to_redeem_.clear();
    batch.look_up = std::move(to_look_up_);
    to_look_up_.clear();
    return batch;
}

bool RedisDirectory::serve() {
    Batch batch = take_requests();
    redisContext* c = context_.get();
    const std::string rooms_key = settings_.prefix + "rooms:" + settings_.node_id;
    const std::string names_key = settings_.prefix + "names";
    const std::string& id = settings_.node_id;

    // Releases before claims: a name given up and taken again a moment later
    // ends up held.
    std::vector<std::string> unsent;
    for (const std::string& name : batch.release) {
        command(c, "HDEL %b %b", rooms_key.data(), rooms_key.size(), name.data(), name.size());
        command(c, "EVAL %s 1 %b %b %b", kReleaseScript, names_key.data(), names_key.size(), name.data(), name.size(),
                id.data(), id.size());
        if (lost()) unsent.push_back(name);
    }
    std::vector<std::string> unpublished;
    publish(batch.publish, unpublished);
    if (!unsent.empty() || !unpublished.empty()) {
        std::lock_guard lock(mutex_);
        to_release_.insert(to_release_.begin(), unsent.begin(), unsent.end());
        to_publish_.insert(unpublished.begin(), unpublished.end());
    }

    for (const auto& [number, value] : batch.store) {
        const std::string key = settings_.prefix + "ticket:" + std::to_string(number);
        Reply set = command(c, "SET %b %b PX %d", key.data(), key.size(), value.data(), value.size(),
                            static_cast<int>(kTicketLifetimeMs));
        std::lock_guard lock(mutex_);
        stored_[number] = {failed(set) ? Answer::Unavailable : Answer::Ready, !failed(set), Clock::now()};
    }
    for (std::uint64_t number : batch.redeem) {
        const std::string key = settings_.prefix + "ticket:" + std::to_string(number);
        Reply got = command(c, "GETDEL %b", key.data(), key.size());
        Result<std::optional<Ticket>> result{Answer::Ready, std::nullopt, Clock::now()};
        if (failed(got)) result.answer = Answer::Unavailable;
        else if (got->type == REDIS_REPLY_STRING) result.value = decode_ticket(text_of(got.get()));
        std::lock_guard lock(mutex_);
        redeemed_[number] = std::move(result);
    }
    for (const std::string& name : batch.look_up) {
        // Not seen yet: the name's owner and its entry, straight from Redis.
        Result<std::optional<DirectoryRoom>> result{Answer::Ready, std::nullopt, {}};
        Reply owner = command(c, "HGET %b %b", names_key.data(), names_key.size(), name.data(), name.size());
        const std::string holder = text_of(owner.get());
        if (failed(owner)) {
            result.answer = Answer::Unavailable;
        } else if (!holder.empty() && holder != id) {
            const std::string holder_rooms = settings_.prefix + "rooms:" + holder;
            Reply entry = command(c, "HGET %b %b", holder_rooms.data(), holder_rooms.size(), name.data(), name.size());
            Listed listed;
            if (failed(entry)) result.answer = Answer::Unavailable;
            else if (entry->type == REDIS_REPLY_STRING &&
                     decode_room(name, text_of(entry.get()), listed.room, listed.order))
                result.value = listed.room;
        }
        result.since = Clock::now();
        std::lock_guard lock(mutex_);
        looked_up_[name] = std::move(result);
    }

    // A beat or read Redis refuses counts as losing it too: the retries
    // then keep their pace instead of spinning.
    const auto now = Clock::now();
    if (!lost() && now >= next_beat_) {
        if (!heartbeat()) return false;
        next_beat_ = now + std::chrono::milliseconds(settings_.node_ttl_ms / 3);
    }
    if (!lost() && now >= next_read_) {
        if (!read_others()) return false;
        next_read_ = now + std::chrono::milliseconds(settings_.refresh_ms);
    }
    prune(now);
    return !lost();
}

bool RedisDirectory::claim_name(Listed& listed) {
    const std::string names_key = settings_.prefix + "names";
    const std::string& name = listed.room.name;
    const std::string& id = settings_.node_id;
    redisContext* c = context_.get();
    Reply taken = command(c, "HSETNX %b %b %b", names_key.data(), names_key.size(), name.data(), name.size(), id.data(),
                          id.size());
    if (failed(taken)) return false;
    if (taken->integer == 1) return listed.named = true;
    Reply owner = command(c, "HGET %b %b", names_key.data(), names_key.size(), name.data(), name.size());
    if (failed(owner)) return false;
    std::string holder = text_of(owner.get());
    if (holder != id) {
        const std::string node_key = settings_.prefix + "node:" + holder;
        Reply alive = command(c, "EXISTS %b", node_key.data(), node_key.size());
        if (failed(alive)) return false;
        if (alive->integer == 0) {
            // The name's node is gone: the name is free again, for one taker.
            Reply moved = command(c, "EVAL %s 1 %b %b %b %b", kTakeOverScript, names_key.data(), names_key.size(),
                                  name.data(), name.size(), holder.data(), holder.size(), id.data(), id.size());
            if (failed(moved)) return false;
            if (moved->integer == 1) holder = id;
        }
    }
    listed.named = holder == id;
    listed.name_lost = !listed.named;
    return true;
}

void RedisDirectory::publish(std::vector<Listed>& rooms, std::vector<std::string>& unsent) {
    const std::string rooms_key = settings_.prefix + "rooms:" + settings_.node_id;
    const std::string order_key = settings_.prefix + "order";
    redisContext* c = context_.get();
    for (Listed& listed : rooms) {
        const std::string& name = listed.room.name;
        bool sent = listed.named || listed.name_lost || claim_name(listed);
        if (sent && listed.named && listed.order >= kUnordered) {
            Reply order = command(c, "INCR %b", order_key.data(), order_key.size());
            if (failed(order) || order->type != REDIS_REPLY_INTEGER) sent = false;
            else listed.order = static_cast<std::uint64_t>(order->integer);
        }
        if (sent && listed.named) {
            const std::string value = encode_room(listed.room, listed.order);
            Reply set = command(c, "HSET %b %b %b", rooms_key.data(), rooms_key.size(), name.data(), name.size(),
                                value.data(), value.size());
            Reply expire = command(c, "PEXPIRE %b %d", rooms_key.data(), rooms_key.size(), settings_.node_ttl_ms);
            sent = !failed(set) && !failed(expire);
        }
        if (!sent) {
            unsent.push_back(name);
            continue;
        }
        bool lost_now = false;
        {
            std::lock_guard lock(mutex_);
            auto it = own_.find(name);
            // Released (and perhaps made again) meanwhile: the newer request is queued.
            if (it == own_.end() || it->second.serial != listed.serial) continue;
            lost_now = listed.name_lost && !it->second.name_lost;
            if (it->second.order != listed.order) ++version_;
            it->second.order = listed.order;
            it->second.named = listed.named;
            it->second.name_lost = listed.name_lost;
        }
        if (lost_now)
            say(net::LogSeverity::Warning, "room '" + name +
                                               "' was made on another node at the same moment; this node's room of "
                                               "that name is listed and joined here only");
    }
}

bool RedisDirectory::heartbeat() {
    const std::string node_key = settings_.prefix + "node:" + settings_.node_id;
    const std::string rooms_key = settings_.prefix + "rooms:" + settings_.node_id;
    redisContext* c = context_.get();
    Reply set = command(c, "SET %b 1 PX %d", node_key.data(), node_key.size(), settings_.node_ttl_ms);
    if (failed(set)) return false;
    Reply expire = command(c, "PEXPIRE %b %d", rooms_key.data(), rooms_key.size(), settings_.node_ttl_ms);
    if (failed(expire)) return false;
    if (expire->type == REDIS_REPLY_INTEGER && expire->integer == 0) {
        // Redis lost this node's rooms (emptied, say): claim and write them again.
        std::lock_guard lock(mutex_);
        for (auto& [name, listed] : own_) {
            if (listed.name_lost) continue;
            listed.named = false;
            to_publish_.insert(name);
            work_ = true;
        }
    }
    return true;
}

bool RedisDirectory::read_others() {
    std::unordered_map<std::string, Listed> seen;
    const std::string pattern = settings_.prefix + "node:*";
    const std::size_t id_at = settings_.prefix.size() + 5;
    redisContext* c = context_.get();
    std::string cursor = "0";
    do {
        Reply scan = command(c, "SCAN %b MATCH %b COUNT 1000", cursor.data(), cursor.size(), pattern.data(),
                             pattern.size());
        if (failed(scan) || scan->type != REDIS_REPLY_ARRAY || scan->elements != 2) return false;
        cursor = text_of(scan->element[0]);
        const redisReply* keys = scan->element[1];
        for (std::size_t k = 0; k < keys->elements; ++k) {
            const std::string key = text_of(keys->element[k]);
            if (key.size() <= id_at) continue;
            const std::string id = key.substr(id_at);
            if (id == settings_.node_id) continue;
            const std::string rooms_key = settings_.prefix + "rooms:" + id;
            Reply rooms = command(c, "HGETALL %b", rooms_key.data(), rooms_key.size());
            if (lost()) return false;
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
    if (same_rooms(seen, others_)) return true;
    others_ = std::move(seen);
    ++version_;
    return true;
}

void RedisDirectory::prune(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    const auto old = [&](const auto& entry, auto kept) {
        return entry.second.answer != Answer::Waiting && now - entry.second.since > kept;
    };
    std::erase_if(stored_, [&](const auto& entry) { return old(entry, kAnswerKept); });
    std::erase_if(redeemed_, [&](const auto& entry) { return old(entry, kAnswerKept); });
    std::erase_if(looked_up_, [&](const auto& entry) { return old(entry, kLookupFresh); });
}

bool RedisDirectory::claim(const DirectoryRoom& room) {
    // One lock over the check and the taking: of two hosts of this node
    // claiming one name, one wins. Other nodes' rooms are as last read; a
    // name taken on two nodes within that moment is settled in Redis.
    std::lock_guard lock(mutex_);
    if (own_.contains(room.name) || others_.contains(room.name)) return false;
    const std::uint64_t serial = ++next_serial_;
    own_.emplace(room.name, Listed{room, kUnordered + serial, serial, false, false});
    to_publish_.insert(room.name);
    ++version_;
    wake();
    return true;
}

void RedisDirectory::update(const std::string& name, std::uint8_t players) {
    std::lock_guard lock(mutex_);
    auto it = own_.find(name);
    if (it == own_.end() || it->second.room.players == players) return;
    it->second.room.players = players;
    ++version_;
    to_publish_.insert(name);
    wake();
}

void RedisDirectory::release(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (own_.erase(name) == 0) return;
    ++version_;
    to_publish_.erase(name);
    to_release_.push_back(name);
    wake();
}

std::optional<DirectoryRoom> RedisDirectory::find(const std::string& name) const {
    std::lock_guard lock(mutex_);
    if (auto it = own_.find(name); it != own_.end()) return it->second.room;
    if (auto it = others_.find(name); it != others_.end()) return it->second.room;
    return std::nullopt;
}

template <class Key, class T>
Answer RedisDirectory::take_or_ask(std::unordered_map<Key, Result<T>>& answers, std::set<Key>& questions,
                                   const Key& key, T& out) {
    if (auto it = answers.find(key); it != answers.end()) {
        if (it->second.answer == Answer::Waiting) return Answer::Waiting;
        const Answer answer = it->second.answer;
        out = std::move(it->second.value);
        answers.erase(it);
        return answer;
    }
    if (!reachable_) return Answer::Unavailable;
    answers[key] = {Answer::Waiting, T{}, Clock::now()};
    questions.insert(key);
    wake();
    return Answer::Waiting;
}

Answer RedisDirectory::find_fresh(const std::string& name, std::optional<DirectoryRoom>& room) {
    std::lock_guard lock(mutex_);
    room.reset();
    if (auto it = own_.find(name); it != own_.end()) {
        room = it->second.room;
        return Answer::Ready;
    }
    if (auto it = others_.find(name); it != others_.end()) {
        room = it->second.room;
        return Answer::Ready;
    }
    return take_or_ask(looked_up_, to_look_up_, name, room);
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
    // A name held on two nodes at once is listed once: this node's room.
    for (const auto& [name, listed] : others_)
        if (!own_.contains(name)) all.push_back(&listed);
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

std::uint64_t RedisDirectory::issue(const Ticket& ticket, TimeMs now) {
    std::lock_guard lock(mutex_);
    if (own_.contains(ticket.room)) {
        // A hand-on between the room hosts of this node needs no Redis.
        const std::uint64_t number = hand_ons_.issue(ticket, now);
        stored_[number] = {Answer::Ready, true, Clock::now()};
        return number;
    }
    const std::uint64_t number = numbers_.next();
    std::string value = std::to_string(static_cast<int>(ticket.operation)) + "\n" + ticket.nickname + "\n" +
                        ticket.room;
    if (!reachable_) {
        stored_[number] = {Answer::Unavailable, false, Clock::now()};
        return number;
    }
    stored_[number] = {Answer::Waiting, false, Clock::now()};
    to_store_[number] = std::move(value);
    wake();
    return number;
}

Answer RedisDirectory::issued(std::uint64_t ticket) {
    std::lock_guard lock(mutex_);
    auto it = stored_.find(ticket);
    if (it == stored_.end()) return Answer::Unavailable;
    const Answer answer = it->second.answer;
    if (answer != Answer::Waiting) stored_.erase(it);
    return answer;
}

Answer RedisDirectory::redeem(std::uint64_t ticket, TimeMs now, std::optional<Ticket>& out) {
    hand_ons_.redeem(ticket, now, out);
    if (out) return Answer::Ready;
    std::lock_guard lock(mutex_);
    return take_or_ask(redeemed_, to_redeem_, ticket, out);
}

}  // namespace korvalin::server
