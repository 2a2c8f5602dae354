#pragma once
// The room service's logic, apart from any transport: connections say hello
// with their game version, then talk to the lobby side (lobby, room list,
// create / join) and, once in a room, to the room side. Every packet is
// decoded with bounds checks first; a bad one closes that connection.
// Time comes in from the caller, so the logic is deterministic under test.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/transport/net_log.h"
#include "platform/net/wire/messages.h"
#include "server/bounded_log.h"
#include "server/client_limits.h"
#include "server/lobby_side.h"
#include "server/outbox.h"
#include "server/room_directory.h"
#include "server/room_side.h"
#include "server/server_config.h"
#include "server/server_stats.h"

namespace korvalin::server {

// Where a front sends a new client: a room host, none now (each host not
// full already has as many newcomers on their way as it can take; the
// client waits at the front), or none at all (every host is full).
struct Placement {
    enum class Outcome { Placed, Busy, Full } outcome = Outcome::Full;
    HostAddress to;
};

// How a room host meets the other hosts of its deployment. A lone host (the
// default) keeps a directory of its own and hands nobody on.
struct HostLinks {
    std::shared_ptr<RoomDirectory> directory;  // null: one of its own
    HostAddress self;                          // where clients reach this host
    // Set on a front host: the room host each new client is handed on to.
    std::function<Placement()> place_newcomer;
};

class RoomServer {
public:
    RoomServer(ServerConfig config, Outbox& outbox, net::LogSink log, HostLinks links = {});

    void on_connect(PeerId peer, std::string address, TimeMs now);
    void on_receive(PeerId peer, std::uint8_t channel, std::span<const std::uint8_t> packet, TimeMs now);
    void on_disconnect(PeerId peer, TimeMs now);
    // Timeouts and room list updates; call often (every few milliseconds).
    void tick(TimeMs now);
    // Closes every connection, e.g. before the process ends.
    void shut_down();

    const ServerStats& stats() const { return stats_; }
    const ServerConfig& config() const { return config_; }
    const LobbySide& lobby() const { return lobby_; }
    const RoomDirectory& directory() const { return *directory_; }
    const RoomSide& rooms() const { return rooms_; }

private:
    enum class Phase { AwaitingHello, Ready, Closing };
    // A join that waits for the room directory (it asks another node's
    // store): taken up again on a later turn, where it stopped.
    struct Waiting {
        enum class Step { Join, JoinOrCreate, Redeem, HandOn, Place } step = Step::Join;
        net::Operation op = net::Operation::JoinRoom;
        std::string name;
        wire::RoomSettings settings;
        std::uint64_t ticket = 0;
        HostAddress to;
    };
    struct Session {
        PeerId peer = 0;
        std::uint32_t number = 0;
        std::string address;
        Phase phase = Phase::AwaitingHello;
        TimeMs connected_at = 0;
        TimeMs last_heard = 0;
        TimeMs closing_since = 0;
        ClientLimits limits;
        std::string nickname;
        std::optional<RoomId> room;
        int actor = 0;
        std::optional<Waiting> waiting;
        TimeMs asked_at = 0;  // when the latest create or join came in
    };

    void handle(Session& s, const wire::ClientMessage& message, Delivery delivery, std::span<const std::uint8_t> packet,
                TimeMs now);
    void hello(Session& s, const wire::Hello& m, TimeMs now);
    // On a front: hands a newcomer on, or holds it until a room host can take
    // it; false when it was held because the room hosts are busy.
    bool place(Session& s, TimeMs now);
    void join_lobby(Session& s, TimeMs now);
    void create_room(Session& s, net::Operation op, const std::string& name, const wire::RoomSettings& settings,
                     TimeMs now);
    void join_room(Session& s, net::Operation op, const std::string& name, TimeMs now);
    // A join of a room another host holds, as the directory lists it.
    void join_elsewhere(Session& s, net::Operation op, const DirectoryRoom& listed, TimeMs now);
    // Hands the client on once its ticket is where the room's host looks.
    void hand_on(Session& s, net::Operation op, const HostAddress& to, std::uint64_t ticket, TimeMs now);
    void wait_for_directory(Session& s, Waiting waiting, TimeMs now);
    void resume_waiting(TimeMs now);
    // A create or join begins, unless one still waits: that refuses it.
    bool start_request(Session& s, net::Operation op, TimeMs now);
    void join_or_create(Session& s, const wire::JoinOrCreateRoom& m, TimeMs now);
    void redeem(Session& s, const wire::Redeem& m, TimeMs now);
    // Sends the client on to another host and lets the connection go.
    void redirect(Session& s, const HostAddress& to, std::uint64_t ticket, TimeMs now);
    void leave_room(Session& s);
    void set_nickname(Session& s, const std::string& nickname);

    void enter_room(Session& s, RoomId id, bool created);
    void leave_current_room(Session& s);
    void refuse(Session& s, net::Operation op, net::RefusalReason reason, const std::string& text);
    void close(Session& s, net::DisconnectReason reason, const std::string& why, bool flush_first);
    void count_disconnect(net::DisconnectReason reason);
    Session* find(PeerId peer);
    std::string describe(const Session& s) const;
    void log(net::LogSeverity severity, const std::string& text) const;

    ServerConfig config_;
    Outbox& outbox_;
    net::LogSink log_;
    ServerStats stats_;
    HostLinks links_;
    std::shared_ptr<RoomDirectory> directory_;
    RoomSide rooms_;
    LobbySide lobby_;
    // The rooms this host holds, by name.
    std::unordered_map<std::string, RoomId> local_rooms_;
    std::unordered_map<PeerId, Session> sessions_;
    std::vector<PeerId> waiting_peers_;
    std::uint32_t next_session_number_ = 1;
    TimeMs next_timeout_scan_ = 0;
    // The latest time the caller gave: log lines about closed connections use it.
    TimeMs now_ = 0;
    // At most 20 lines about closed or turned-away connections every 10 s.
    BoundedLog disconnect_log_{"disconnects", 20, 10000};
};

}  // namespace korvalin::server
