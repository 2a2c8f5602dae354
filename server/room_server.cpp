/*
 * Turns connection events, packets and clock ticks into room-service actions, and answers through
 * the outbox. on_receive() decodes, checks and meters a packet, then handle() picks the request's
 * method by session phase and message type. A request for a room finishes at once, is refused,
 * moves the client to another host, or is parked in its session until tick() tries it again.
 * Sessions, the local room names and the directory must agree, so entering and leaving a room go
 * through enter_room() and leave_current_room(). Closing a session only marks it; on_disconnect()
 * erases it later.
 */
#include "server/room_server.h"

#include <type_traits>
#include <vector>

#include "platform/net/wire/codec.h"
#include "platform/net/wire/names.h"
#include "platform/net/wire/protocol_constants.h"

namespace korvalin::server {

using net::DisconnectReason;
using net::Operation;
using net::RefusalReason;

namespace {
// The directory answers at once unless it asks another node's store, which
// it gives up on well within this.
constexpr TimeMs kDirectoryPatienceMs = 3000;
// A newcomer held at a front while every room host is busy waits at most this long.
constexpr TimeMs kPlacementPatienceMs = 30000;
}  // namespace

// Members are built in the order the header declares them, not in the order of this list: links_
// must exist before directory_ reads it, and directory_ before lobby_ takes it. The callback
// captures this, so the object must stay at one address while rooms_ can call it.
RoomServer::RoomServer(ServerConfig config, Outbox& outbox, net::LogSink log, HostLinks links)
    : config_(std::move(config)),
      outbox_(outbox),
      log_(std::move(log)),
      links_(std::move(links)),
      directory_(links_.directory ? links_.directory : std::make_shared<LocalDirectory>()),
      rooms_(outbox_, stats_, config_.max_objects_per_room,
             [this](const std::string& line) { this->log(net::LogSeverity::Debug, line); }),
      lobby_(outbox_, stats_, config_.room_list_interval_ms, *directory_) {}

// Without a sink the line is dropped.
void RoomServer::log(net::LogSeverity severity, const std::string& text) const {
    if (log_) log_(severity, text);
}

// Null means the peer has no session, as after being turned away or erased. The pointer survives
// other sessions being added, since unordered_map does not move its elements, but not the erasure
// of its own entry.
RoomServer::Session* RoomServer::find(PeerId peer) {
    auto it = sessions_.find(peer);
    return it == sessions_.end() ? nullptr : &it->second;
}

std::string RoomServer::describe(const Session& s) const {
    return "client #" + std::to_string(s.number) + " (" + s.address + ")";
}

void RoomServer::on_connect(PeerId peer, std::string address, TimeMs now) {
    now_ = now;
    // The values are matched to the fields of Session by position, so a field added or moved there
    // must be added or moved here too.
    Session s{peer,
              next_session_number_++,
              std::move(address),
              Phase::AwaitingHello,
              now,
              now,
              0,
              ClientLimits(config_.limits, now),
              {},
              std::nullopt,
              0,
              std::nullopt,
              0};
    // Counted before the capacity check, so connections that are turned away are in the total as
    // well, and each uses up a session number.
    ++stats_.sessions_total;
    // Sessions in the Closing phase still hold a place until they are erased. With a limit of 100
    // and 100 entries, the next connection is turned away even if some of those are on their way
    // out.
    if (sessions_.size() >= config_.max_sessions) {
        // Counted here by hand: no session is stored for this peer, so close() does not run for
        // it.
        ++stats_.disconnected_server_full;
        disconnect_log_.line(log_, now, "turned away: server full", describe(s) + " turned away: server full");
        outbox_.disconnect(peer, DisconnectReason::ServerFull, false);
        return;
    }
    sessions_.emplace(peer, std::move(s));
    stats_.sessions = sessions_.size();
}

// May be called twice for one peer, once by tick() for a lingering connection and once by the
// caller: the second call finds no session and returns. The room is left before the erase because
// that step reads the session's room and actor. An entry in waiting_peers_ may stay behind;
// resume_waiting() skips it.
void RoomServer::on_disconnect(PeerId peer, TimeMs) {
    Session* s = find(peer);
    if (!s) return;
    leave_current_room(*s);
    lobby_.forget(peer);
    sessions_.erase(peer);
    stats_.sessions = sessions_.size();
    stats_.lobby_members = lobby_.member_count();
}

void RoomServer::on_receive(PeerId peer, std::uint8_t channel, std::span<const std::uint8_t> packet, TimeMs now) {
    now_ = now;
    Session* s = find(peer);
    if (!s || s->phase == Phase::Closing) return;
    // Set before anything can fail, because close() takes last_heard as the start of the closing
    // grace time.
    s->last_heard = now;

    // Decoding comes before the budget check, so a packet that does not decode ends the connection
    // whatever budget is left.
    auto decoded = wire::decode_client(packet);
    if (!decoded) {
        close(*s, wire::disconnect_reason_for(decoded.error.problem),
              std::string(wire::to_text(decoded.error.problem)) + ": " + decoded.error.detail, false);
        return;
    }
    const bool is_match = std::holds_alternative<wire::Match>(*decoded.message);
    // A Match may use either kind of channel; any other message on the unreliable one ends the
    // connection, as does a channel number out of range for any message.
    if (channel >= net::kChannelCount || (channel == net::kUnreliableChannel && !is_match)) {
        close(*s, DisconnectReason::ProtocolViolation, "control message on the unreliable channel", false);
        return;
    }
    switch (s->limits.admit_message(packet.size(), now)) {
        case LimitVerdict::Accept: break;
        case LimitVerdict::Throttle:
            ++stats_.throttled_messages;
            // Only the first message of a throttled episode is answered. The rest are just
            // counted, so a flood does not make the server send an equal flood of refusals.
            if (s->limits.throttled_in_episode() == 1)
                refuse(*s, Operation::SendMessage, RefusalReason::RateLimited, "over the message or byte budget");
            return;
        case LimitVerdict::Disconnect:
            ++stats_.throttled_messages;
            close(*s, DisconnectReason::RateLimited, "kept sending over its budget", true);
            return;
    }
    const Delivery delivery = channel == net::kReliableChannel ? Delivery::Reliable : Delivery::Unreliable;
    handle(*s, *decoded.message, delivery, packet, now);
}

// The raw packet travels beside the decoded message because relay() takes both. Until hello has
// succeeded, the only message accepted is Hello.
void RoomServer::handle(Session& s, const wire::ClientMessage& message, Delivery delivery,
                        std::span<const std::uint8_t> packet, TimeMs now) {
    if (s.phase == Phase::AwaitingHello) {
        if (const auto* hello_message = std::get_if<wire::Hello>(&message)) {
            hello(s, *hello_message, now);
        } else {
            close(s, DisconnectReason::ProtocolViolation, "spoke before saying hello", false);
        }
        return;
    }
    // The branches are chosen at compile time for each message type, and a type without a branch
    // stops the build at the static_assert. A return in here leaves only the lambda, which is the
    // last thing handle() runs.
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, wire::Hello>) {
                close(s, DisconnectReason::ProtocolViolation, "said hello twice", false);
            } else if constexpr (std::is_same_v<T, wire::JoinLobby>) {
                join_lobby(s, now);
            } else if constexpr (std::is_same_v<T, wire::LeaveLobby>) {
                lobby_.leave(s.peer);
                stats_.lobby_members = lobby_.member_count();
            } else if constexpr (std::is_same_v<T, wire::CreateRoom>) {
                // The requests that may have to wait pass through start_request() first. Their
                // retries in resume_waiting() call the methods directly and so keep the original
                // start time.
                if (!start_request(s, Operation::CreateRoom, now)) return;
                create_room(s, Operation::CreateRoom, m.name, m.settings, now);
            } else if constexpr (std::is_same_v<T, wire::JoinRoom>) {
                if (!start_request(s, Operation::JoinRoom, now)) return;
                join_room(s, Operation::JoinRoom, m.name, now);
            } else if constexpr (std::is_same_v<T, wire::JoinOrCreateRoom>) {
                if (!start_request(s, Operation::JoinOrCreateRoom, now)) return;
                join_or_create(s, m, now);
            } else if constexpr (std::is_same_v<T, wire::LeaveRoom>) {
                leave_room(s);
            } else if constexpr (std::is_same_v<T, wire::SetNickname>) {
                set_nickname(s, m.nickname);
            } else if constexpr (std::is_same_v<T, wire::Ping>) {
                // last_heard is already updated
            } else if constexpr (std::is_same_v<T, wire::Redeem>) {
                // The operation the client first asked for is known only once the ticket is read,
                // so until then refusals go out under JoinRoom.
                if (!start_request(s, Operation::JoinRoom, now)) return;
                redeem(s, m, now);
            } else if constexpr (std::is_same_v<T, wire::Match>) {
                // A match message outside a room is counted and dropped with no refusal.
                if (!s.room) {
                    ++stats_.dropped_not_in_room;
                    return;
                }
                // A result counts only when the relay passed it on (see server/match_result.h).
                if (rooms_.relay(*s.room, s.actor, delivery, m, packet, now) && m.code == wire::kMatchResultCode)
                    rooms_.record_result(*s.room, s.actor, delivery, m, now);
            } else {
                if (!s.room) {
                    ++stats_.dropped_not_in_room;
                    return;
                }
                // The object and scene messages share one ending: each branch sets the operation
                // name and collects an optional refusal, which is sent once below. LoadScene is
                // the starting value, so its branch does not set it.
                std::optional<Refusal> refusal;
                Operation op = Operation::LoadScene;
                if constexpr (std::is_same_v<T, wire::LoadScene>) {
                    refusal = rooms_.load_scene(*s.room, s.actor, m.scene);
                } else if constexpr (std::is_same_v<T, wire::InstantiateObject>) {
                    op = Operation::Instantiate;
                    refusal = rooms_.instantiate(*s.room, s.actor, m);
                } else if constexpr (std::is_same_v<T, wire::DestroyObject>) {
                    op = Operation::DestroyObject;
                    refusal = rooms_.destroy(*s.room, s.actor, m.object);
                } else if constexpr (std::is_same_v<T, wire::TransferOwnership>) {
                    op = Operation::TransferOwnership;
                    refusal = rooms_.transfer(*s.room, s.actor, m.object, m.new_owner);
                } else {
                    static_assert(std::is_same_v<T, void>, "every client message is handled");
                }
                if (refusal) refuse(s, op, refusal->reason, refusal->text);
            }
        },
        message);
}

// The version must match exactly. On a mismatch the refusal is queued first and the close asks for
// a flush, so that the explanation can go out before the connection ends.
void RoomServer::hello(Session& s, const wire::Hello& m, TimeMs now) {
    if (m.game_version != config_.game_version) {
        // The text is the client's: any bytes at all. Only a printable copy goes into the answer and the log.
        const std::string theirs = net::printable(m.game_version);
        refuse(s, Operation::Connect, RefusalReason::GameVersionMismatch,
               "the service plays game version " + config_.game_version + ", this client " + theirs);
        close(s, DisconnectReason::GameVersionMismatch, "game version '" + theirs + "'", true);
        return;
    }
    // Ready must be set before place(): resume_waiting() drops the parked request of a session in
    // any other phase, and tick() would apply the handshake timeout to a held newcomer. asked_at
    // starts the time that place() measures its patience from.
    s.phase = Phase::Ready;
    s.asked_at = now;
    if (links_.place_newcomer) {
        place(s, now);
        return;
    }
    outbox_.send(s.peer, Delivery::Reliable, wire::encode(wire::ServerMessage{wire::Welcome{s.number}}));
}

// Runs once from hello() and again from resume_waiting() for as long as the newcomer is held. True
// means the matter is settled, even if by closing the connection.
bool RoomServer::place(Session& s, TimeMs now) {
    const Placement placement = links_.place_newcomer();
    switch (placement.outcome) {
        case Placement::Outcome::Placed:
            // The chosen host can be this one; the newcomer is then welcomed here instead of being
            // redirected to the address he already used.
            if (placement.to == links_.self) {
                outbox_.send(s.peer, Delivery::Reliable, wire::encode(wire::ServerMessage{wire::Welcome{s.number}}));
            } else {
                redirect(s, placement.to, 0, now);
            }
            return true;
        case Placement::Outcome::Full:
            // A front keeps nobody for good: with every room host full the
            // newcomer is told so, as one full host tells him, and may try again later.
            close(s, DisconnectReason::ServerFull, "every room host is full", false);
            return true;
        case Placement::Outcome::Busy: break;
    }
    // The room hosts take newcomers at the rate they can serve: sending more
    // than that would only have them time out and try again, over and over.
    if (now - s.asked_at >= kPlacementPatienceMs) {
        close(s, DisconnectReason::ServerFull, "the room hosts were too busy to take a newcomer in time", false);
        return true;
    }
    s.waiting = Waiting{Waiting::Step::Place, Operation::Connect, {}, {}, 0, {}};
    waiting_peers_.push_back(s.peer);
    // Goes up on each hold, including a repeated one; resume_waiting() takes the repeat off again.
    ++stats_.newcomers_held;
    return false;
}

// Ticket 0 marks a newcomer sent on by place(), who has no room request behind him. No room needs
// leaving here: the callers reach this only for sessions without one, and start_request() keeps a
// waiting client from entering one meanwhile.
void RoomServer::redirect(Session& s, const HostAddress& to, std::uint64_t ticket, TimeMs now) {
    // A WebSocket client is sent to the other host's WebSocket door.
    const std::uint16_t port = is_websocket_peer(s.peer) ? to.ws_port : to.port;
    if (port == 0) {
        // A newcomer has nothing else to do at this host, so he is closed. A client with a ticket
        // is only refused and keeps his session.
        if (ticket == 0) return close(s, DisconnectReason::ServerFull, "no room host takes WebSocket clients", false);
        return refuse(s, Operation::JoinRoom, RefusalReason::ServerBusy,
                      "the room's host takes no WebSocket clients; join over UDP");
    }
    ++stats_.redirects;
    outbox_.send(s.peer, Delivery::Reliable, wire::encode(wire::ServerMessage{wire::Redirect{to.host, port, ticket}}));
    // The client closes this connection itself; one that lingers is reset after the grace time.
    lobby_.leave(s.peer);
    stats_.lobby_members = lobby_.member_count();
    // From here on_receive() ignores the client. close() is not used, so no disconnect is sent and
    // none is counted; tick() resets the link if it outlives the grace time.
    s.phase = Phase::Closing;
    s.closing_since = now;
}

void RoomServer::redeem(Session& s, const wire::Redeem& m, TimeMs now) {
    std::optional<Ticket> ticket;
    // The answer tells whether the directory could look, the optional whether it found a ticket.
    // Only Ready with an empty optional means the ticket is no good.
    switch (directory_->redeem(m.ticket, now, ticket)) {
        case Answer::Ready: break;
        case Answer::Waiting:
            return wait_for_directory(s, Waiting{Waiting::Step::Redeem, Operation::JoinRoom, {}, {}, m.ticket, {}},
                                      now);
        case Answer::Unavailable:
            return refuse(s, Operation::JoinRoom, RefusalReason::ServerBusy,
                          "the ticket cannot be checked now: the room directory is out of reach; join again shortly");
    }
    if (!ticket)
        return refuse(s, Operation::JoinRoom, RefusalReason::InvalidArgument, "unknown, used or expired ticket");
    // The nickname travels in the ticket because this host has a new session without one. If it
    // breaks the nickname rules, the session keeps what it had and the join still goes on.
    if (!net::nickname_problem(ticket->nickname)) s.nickname = ticket->nickname;
    // The ticket's own operation is passed on, so a refusal names what the client asked for at the
    // first host. join_room() runs in full, as the room may have filled, closed or ended since.
    join_room(s, ticket->operation, ticket->room, now);
}

void RoomServer::join_lobby(Session& s, TimeMs now) {
    if (s.room) {
        refuse(s, Operation::JoinLobby, RefusalReason::WrongState, "leave the room before joining the lobby");
        return;
    }
    lobby_.join(s.peer, now);
    stats_.lobby_members = lobby_.member_count();
}

// Serves CreateRoom and JoinOrCreateRoom, with op deciding which one a refusal names. The checks
// run before the creation budget is touched, so a bad name, bad settings or a taken name costs the
// client none of it.
void RoomServer::create_room(Session& s, Operation op, const std::string& name, const wire::RoomSettings& settings,
                             TimeMs now) {
    if (s.room) return refuse(s, op, RefusalReason::WrongState, "already in a room");
    if (auto problem = net::room_name_problem(name)) return refuse(s, op, RefusalReason::InvalidRoomName, *problem);
    if (settings.max_players < 1 || settings.max_players > config_.max_room_players)
        return refuse(s, op, RefusalReason::InvalidRoomOptions,
                      "maximum players must be 1 to " + std::to_string(config_.max_room_players));
    const std::string taken = "room '" + name + "' already exists";
    // An early answer only. The claim further down decides who gets the name.
    if (directory_->find(name)) return refuse(s, op, RefusalReason::RoomNameTaken, taken);
    if (directory_->room_count() >= config_.max_rooms)
        return refuse(s, op, RefusalReason::ServerBusy, "the service holds as many rooms as it can");
    switch (s.limits.admit_room_creation(now)) {
        case LimitVerdict::Accept: break;
        case LimitVerdict::Throttle:
            ++stats_.throttled_messages;
            return refuse(s, op, RefusalReason::RateLimited, "too many rooms created in the last minute");
        case LimitVerdict::Disconnect:
            ++stats_.throttled_messages;
            return close(s, DisconnectReason::RateLimited, "kept creating rooms over its budget", true);
    }
    // Another host may have taken the name a moment ago.
    if (!directory_->claim(DirectoryRoom{name, settings, 0, links_.self}))
        return refuse(s, op, RefusalReason::RoomNameTaken, taken);
    const RoomId id = rooms_.create(name, settings);
    local_rooms_[name] = id;
    ++stats_.rooms_created_total;
    enter_room(s, id, true);
}

// Rooms held here are looked up first and judged by their live state; the directory is asked only
// about the others. A retry starts again from the top, so it also sees a room made here in the
// meantime.
void RoomServer::join_room(Session& s, Operation op, const std::string& name, TimeMs now) {
    if (s.room) return refuse(s, op, RefusalReason::WrongState, "already in a room");
    if (auto problem = net::room_name_problem(name)) return refuse(s, op, RefusalReason::InvalidRoomName, *problem);
    if (const auto local = local_rooms_.find(name); local != local_rooms_.end()) {
        if (auto problem = rooms_.entry_problem(local->second)) return refuse(s, op, problem->reason, problem->text);
        return enter_room(s, local->second, false);
    }
    std::optional<DirectoryRoom> listed;
    // Ready with nothing listed means there is no such room, while Unavailable means that could
    // not be found out. The two refusals differ only in their text.
    switch (directory_->find_fresh(name, listed)) {
        case Answer::Ready: break;
        case Answer::Waiting: return wait_for_directory(s, Waiting{Waiting::Step::Join, op, name, {}, 0, {}}, now);
        case Answer::Unavailable:
            return refuse(s, op, RefusalReason::RoomMissing,
                          "no room named '" + name + "' here, and the other nodes' rooms are out of reach now");
    }
    if (!listed) return refuse(s, op, RefusalReason::RoomMissing, "no room named '" + name + "'");
    join_elsewhere(s, op, *listed, now);
}

void RoomServer::join_elsewhere(Session& s, Operation op, const DirectoryRoom& listed, TimeMs now) {
    // Refuse what the directory already shows, else hand the client on with
    // a ticket. That host checks again.
    if (!listed.settings.open) return refuse(s, op, RefusalReason::RoomClosed, "room '" + listed.name + "' is closed");
    // The directory's count decides: 4 players listed with a maximum of 4 is refused, 3 of 4 is
    // handed on.
    if (listed.players >= listed.settings.max_players)
        return refuse(s, op, RefusalReason::RoomFull, "room '" + listed.name + "' is full");
    // A WebSocket client can only be handed to a host with a WebSocket door:
    // no ticket is spent on a move it cannot make.
    if (is_websocket_peer(s.peer) && listed.home.ws_port == 0)
        return refuse(s, op, RefusalReason::ServerBusy,
                      "room '" + listed.name + "' is on a host that takes no WebSocket clients; join over UDP");
    // The ticket carries what redeem() needs at the other host: the operation, the room name and
    // the nickname.
    hand_on(s, op, listed.home, directory_->issue(Ticket{op, listed.name, s.nickname}, now), now);
}

// The redirect waits until the ticket is confirmed as issued; otherwise the client could arrive
// before the other host can find it. While waiting, the ticket and address are kept, so a retry
// asks about the same ticket and does not issue another.
void RoomServer::hand_on(Session& s, Operation op, const HostAddress& to, std::uint64_t ticket, TimeMs now) {
    switch (directory_->issued(ticket)) {
        case Answer::Ready: return redirect(s, to, ticket, now);
        case Answer::Waiting: return wait_for_directory(s, Waiting{Waiting::Step::HandOn, op, {}, {}, ticket, to}, now);
        case Answer::Unavailable:
            return refuse(s, op, RefusalReason::ServerBusy,
                          "the room's node cannot be reached now: the room directory is out of reach; try again "
                          "shortly");
    }
}

void RoomServer::join_or_create(Session& s, const wire::JoinOrCreateRoom& m, TimeMs now) {
    const Operation op = Operation::JoinOrCreateRoom;
    // create_room() is called here only for its refusal: its first two checks catch exactly these
    // two cases.
    if (s.room || net::room_name_problem(m.name)) return create_room(s, op, m.name, m.settings, now);
    if (local_rooms_.contains(m.name)) return join_room(s, op, m.name, now);
    std::optional<DirectoryRoom> listed;
    switch (directory_->find_fresh(m.name, listed)) {
        case Answer::Ready: break;
        case Answer::Waiting:
            return wait_for_directory(s, Waiting{Waiting::Step::JoinOrCreate, op, m.name, m.settings, 0, {}}, now);
        // The other nodes are out of reach: the room is made here, so play goes on.
        case Answer::Unavailable: break;
    }
    if (listed) return join_elsewhere(s, op, *listed, now);
    // If another host claims the name between the lookup and this call, create_room() refuses with
    // RoomNameTaken; it does not turn into a join.
    create_room(s, op, m.name, m.settings, now);
}

// asked_at is set when the request comes in and not by retries, so the limit covers all its steps
// together. A request that spent 2000 ms on the room lookup has 1000 ms left for its ticket.
void RoomServer::wait_for_directory(Session& s, Waiting waiting, TimeMs now) {
    if (now - s.asked_at >= kDirectoryPatienceMs)
        return refuse(s, waiting.op, RefusalReason::ServerBusy, "the room directory did not answer in time; try again");
    s.waiting = std::move(waiting);
    waiting_peers_.push_back(s.peer);
}

// A client has at most one parked request, since Session has room for one. A newcomer held by
// place() counts as waiting too, so his create and join requests are refused until he is placed.
bool RoomServer::start_request(Session& s, Operation op, TimeMs now) {
    if (s.waiting) {
        refuse(s, op, RefusalReason::WrongState, "the last join is still under way");
        return false;
    }
    s.asked_at = now;
    return true;
}

void RoomServer::resume_waiting(TimeMs now) {
    if (waiting_peers_.empty()) return;
    std::vector<PeerId> peers;
    // The methods called below may queue the peer again. Swapping the list out keeps the loop from
    // walking a vector that grows, and leaves those peers for the next tick.
    peers.swap(waiting_peers_);
    // Held newcomers go on in the order they came; once the room hosts are
    // busy again the rest wait for a later turn without asking.
    bool hosts_busy = false;
    for (PeerId peer : peers) {
        Session* s = find(peer);
        // The queue holds only peer ids, so a session may have gone since its id was added.
        if (!s || !s->waiting) continue;
        // With A, B and C held, if A is placed and B finds the hosts busy, C goes back unasked and
        // the next turn starts with B, then C. Requests that wait for the directory are still
        // tried.
        if (s->waiting->step == Waiting::Step::Place && hosts_busy) {
            waiting_peers_.push_back(peer);
            continue;
        }
        Waiting w = std::move(*s->waiting);
        // Cleared before the retry, because the retry may park a new step in the same field;
        // clearing afterwards would lose it.
        s->waiting.reset();
        // close() leaves the parked request in the session, so a closed client's request is
        // dropped here.
        if (s->phase != Phase::Ready) continue;
        switch (w.step) {
            case Waiting::Step::Place:
                if (!place(*s, now)) {
                    hosts_busy = true;
                    --stats_.newcomers_held;  // counted once, when first held
                }
                break;
            case Waiting::Step::Join: join_room(*s, w.op, w.name, now); break;
            case Waiting::Step::JoinOrCreate:
                join_or_create(*s, wire::JoinOrCreateRoom{w.name, w.settings}, now);
                break;
            case Waiting::Step::Redeem: redeem(*s, wire::Redeem{w.ticket}, now); break;
            case Waiting::Step::HandOn: hand_on(*s, w.op, w.to, w.ticket, now); break;
        }
    }
}

// The caller has already checked that the session has no room and that this one can be entered.
// The actor number comes from rooms_ and names the player in the later room calls.
void RoomServer::enter_room(Session& s, RoomId id, bool created) {
    // A player in a room is no longer in the lobby, as with any room service.
    lobby_.leave(s.peer);
    s.room = id;
    s.actor = rooms_.enter(id, s.peer, s.nickname, created, now_);
    if (const Room* room = rooms_.find(id))
        directory_->update(room->name, static_cast<std::uint8_t>(room->members.size()));
    stats_.rooms = rooms_.room_count();
    stats_.lobby_members = lobby_.member_count();
}

void RoomServer::leave_current_room(Session& s) {
    if (!s.room) return;
    const RoomId id = *s.room;
    const Room* room = rooms_.find(id);
    // Copied before leave(), because the name is still needed below when the last player has gone
    // and the room may no longer exist.
    const std::string name = room ? room->name : std::string();
    const std::size_t left = rooms_.leave(id, s.actor);
    // With two players, the first to go leaves 1 and the directory gets the new count. The second
    // leaves 0, and the name is given up both in the directory and here, so it can be claimed
    // again.
    if (left == 0) {
        directory_->release(name);
        local_rooms_.erase(name);
    } else {
        directory_->update(name, static_cast<std::uint8_t>(left));
    }
    // Clearing the room makes a second call do nothing, which matters because close() runs this
    // and on_disconnect() runs it again later.
    s.room.reset();
    s.actor = 0;
    stats_.rooms = rooms_.room_count();
}

void RoomServer::leave_room(Session& s) {
    if (!s.room) return refuse(s, Operation::LeaveRoom, RefusalReason::WrongState, "not in a room");
    leave_current_room(s);
    // Sent only when the client asked to leave; a departure caused by close() sends no RoomLeft.
    outbox_.send(s.peer, Delivery::Reliable, wire::encode(wire::ServerMessage{wire::RoomLeft{}}));
}

void RoomServer::set_nickname(Session& s, const std::string& nickname) {
    if (auto problem = net::nickname_problem(nickname))
        return refuse(s, Operation::SetNickname, RefusalReason::InvalidNickname, *problem);
    // Kept in the session even outside a room, since enter_room() and a ticket both take it from
    // there.
    s.nickname = nickname;
    if (s.room) rooms_.rename(*s.room, s.actor, nickname);
}

// Answers one request and leaves the connection open. The text is cut after printable() has run,
// so the byte limit holds for what is really sent.
void RoomServer::refuse(Session& s, Operation op, RefusalReason reason, const std::string& text) {
    ++stats_.refusals;
    std::string bounded = net::printable(text).substr(0, net::kMaxReasonTextBytes);
    // Never cut a UTF-8 sequence in two: drop continuation bytes left at the end.
    while (!bounded.empty() && !net::utf8_length(bounded)) bounded.pop_back();
    outbox_.send(s.peer, Delivery::Reliable, wire::encode(wire::ServerMessage{wire::Refused{op, reason, bounded}}));
}

void RoomServer::count_disconnect(DisconnectReason reason) {
    switch (reason) {
        case DisconnectReason::MalformedPacket: ++stats_.disconnected_malformed; break;
        case DisconnectReason::OversizedPacket: ++stats_.disconnected_oversized; break;
        case DisconnectReason::UnknownMessage: ++stats_.disconnected_unknown_message; break;
        // Both kinds of version mismatch share one counter. Reasons that reach the default are not
        // counted.
        case DisconnectReason::ProtocolVersionMismatch:
        case DisconnectReason::GameVersionMismatch: ++stats_.disconnected_version_mismatch; break;
        case DisconnectReason::ProtocolViolation: ++stats_.disconnected_protocol_violation; break;
        case DisconnectReason::RateLimited: ++stats_.disconnected_rate_limited; break;
        case DisconnectReason::HandshakeTimeout: ++stats_.disconnected_handshake_timeout; break;
        case DisconnectReason::IdleTimeout: ++stats_.disconnected_idle_timeout; break;
        case DisconnectReason::ServerFull: ++stats_.disconnected_server_full; break;
        default: break;
    }
}

// The session stays in the map, so callers may go on using their reference and tick() may call
// this while looping over sessions_.
void RoomServer::close(Session& s, DisconnectReason reason, const std::string& why, bool flush_first) {
    count_disconnect(reason);
    const std::string kind(net::to_text(reason));
    disconnect_log_.line(log_, now_, kind, describe(s) + " disconnected: " + kind + " (" + why + ")");
    // The others in the room see the player leave now, not when the link closes.
    leave_current_room(s);
    lobby_.leave(s.peer);
    stats_.lobby_members = lobby_.member_count();
    s.phase = Phase::Closing;
    // For a close caused by a packet this is the present time, as on_receive() has just set
    // last_heard. tick() overwrites it for timeouts.
    s.closing_since = s.last_heard;
    outbox_.disconnect(s.peer, reason, flush_first);
}

void RoomServer::tick(TimeMs now) {
    // Set first, because the retries below can close sessions or enter rooms, and both read now_.
    now_ = now;
    disconnect_log_.tick(log_, now);
    resume_waiting(now);
    lobby_.tick(now);
    rooms_.confirm_claims(now);
    // Sessions are scanned at most once per 100 ms, so a timeout can take effect that much late,
    // plus the gap between ticks.
    if (now < next_timeout_scan_) return;
    next_timeout_scan_ = now + 100;
    // Collected first and removed after the loop: on_disconnect() erases from sessions_, which
    // would break the iteration.
    std::vector<PeerId> lingering;
    for (auto& [peer, s] : sessions_) {
        if (s.phase == Phase::AwaitingHello && now - s.connected_at >= config_.handshake_timeout_ms) {
            close(s, DisconnectReason::HandshakeTimeout, "no hello", false);
            s.closing_since = now;
        } else if (s.phase == Phase::Ready && now - s.last_heard >= config_.idle_timeout_ms) {
            close(s, DisconnectReason::IdleTimeout, "silent for " + std::to_string(now - s.last_heard) + " ms", false);
            // A timed-out client has been silent for the whole idle time. Counting the grace time
            // from last_heard could make it look used up at the very next scan.
            s.closing_since = now;
        } else if (s.phase == Phase::Closing && now - s.closing_since >= config_.closing_grace_ms) {
            lingering.push_back(peer);
        }
    }
    for (PeerId peer : lingering) {
        outbox_.reset(peer);
        on_disconnect(peer, now);
    }
}

// Leaving the rooms also gives up their names in the directory. Sessions already closing are
// passed over, so they get no second disconnect, and none is erased here.
void RoomServer::shut_down() {
    for (auto& [peer, s] : sessions_)
        if (s.phase != Phase::Closing) {
            leave_current_room(s);
            s.phase = Phase::Closing;
            outbox_.disconnect(peer, DisconnectReason::ServerShutdown, true);
        }
}

}  // namespace korvalin::server
