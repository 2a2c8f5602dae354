#pragma once
// The directory of rooms every room host of a deployment shares: which rooms
// exist, their settings and player counts, and which host holds each; plus
// the one-time tickets that hand a client to the host of its room. One node
// keeps it in memory (LocalDirectory); several nodes share it through Redis
// (RedisDirectory). Room hosts on many threads call it at once, and no call
// waits on a network: what needs the shared store answers Waiting and the
// host asks again on a later turn.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/net/wire/messages.h"
#include "platform/net/wire/reasons.h"
#include "server/outbox.h"

namespace korvalin::server {

// Where a room host takes connections, as a client reaches it.
struct HostAddress {
    HostAddress() = default;
    HostAddress(std::string host_name, std::uint16_t enet_port, std::uint16_t websocket_port = 0)
        : host(std::move(host_name)), port(enet_port), ws_port(websocket_port) {}
    std::string host;
    std::uint16_t port = 0;
    // The host's WebSocket door; 0: it has none (or, for a room another node
    // holds, it is not known here).
    std::uint16_t ws_port = 0;
    bool operator==(const HostAddress&) const = default;
};

struct DirectoryRoom {
    std::string name;
    wire::RoomSettings settings;
    std::uint8_t players = 0;
    HostAddress home;
};

// What a ticket lets its holder do on the room's host.
struct Ticket {
    net::Operation operation = net::Operation::JoinRoom;
    std::string room;
    std::string nickname;
};

// A ticket unused this long is void.
constexpr TimeMs kTicketLifetimeMs = 10000;

// How a question that may need the shared store stands: answered, asked
// (call again on a later turn), or the store cannot be reached now.
enum class Answer { Ready, Waiting, Unavailable };

class RoomDirectory {
public:
    virtual ~RoomDirectory() = default;
    // Takes the name for a new room; false when a room of that name exists.
    // Of two claims of one name at once, exactly one succeeds.
    virtual bool claim(const DirectoryRoom& room) = 0;
    virtual void update(const std::string& name, std::uint8_t players) = 0;
    virtual void release(const std::string& name) = 0;
    virtual std::optional<DirectoryRoom> find(const std::string& name) const = 0;
    // As find, but also sees a room created elsewhere a moment ago (a join
    // right after the create on another node): Waiting while the shared
    // store is asked; `room` is set when Ready.
    virtual Answer find_fresh(const std::string& name, std::optional<DirectoryRoom>& room) {
        room = find(name);
        return Answer::Ready;
    }
    virtual std::size_t room_count() const = 0;
    // The rooms in order of creation, at most `max` of them.
    virtual std::vector<DirectoryRoom> list(std::size_t max) const = 0;
    // Changes whenever list() would answer differently.
    virtual std::uint64_t version() const = 0;
    // A one-time ticket: redeem() gives it back once, within its lifetime.
    virtual std::uint64_t issue(const Ticket& ticket, TimeMs now) = 0;
    // Whether an issued ticket is where the room's host will look for it;
    // the client is handed on only once it is (Ready), asked once more after.
    virtual Answer issued(std::uint64_t) { return Answer::Ready; }
    // Ready with the ticket, or with nothing for an unknown, used or void one.
    virtual Answer redeem(std::uint64_t ticket, TimeMs now, std::optional<Ticket>& out) = 0;
};

// Ticket numbers nobody can guess: 64 random bits, never 0. Any thread may
// draw one.
class TicketNumbers {
public:
    TicketNumbers();
    std::uint64_t next();

private:
    std::mutex mutex_;
    std::mt19937_64 random_;
};

// The rooms of one node, in memory.
class LocalDirectory final : public RoomDirectory {
public:
    bool claim(const DirectoryRoom& room) override;
    void update(const std::string& name, std::uint8_t players) override;
    void release(const std::string& name) override;
    std::optional<DirectoryRoom> find(const std::string& name) const override;
    std::size_t room_count() const override;
    std::vector<DirectoryRoom> list(std::size_t max) const override;
    std::uint64_t version() const override;
    std::uint64_t issue(const Ticket& ticket, TimeMs now) override;
    Answer redeem(std::uint64_t ticket, TimeMs now, std::optional<Ticket>& out) override;

private:
    struct Entry {
        DirectoryRoom room;
        std::uint64_t order = 0;
    };
    struct Issued {
        Ticket ticket;
        TimeMs expires = 0;
    };
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> rooms_;
    std::map<std::uint64_t, std::string> by_order_;
    std::uint64_t next_order_ = 1;
    std::uint64_t version_ = 1;
    std::unordered_map<std::uint64_t, Issued> tickets_;
    TicketNumbers numbers_;
};

}  // namespace korvalin::server
