/*
 * Keeps the client's picture of its connection and room, and turns requests into wire messages.
 * Requests are checked against the current state first; a bad one mostly becomes a queued refusal
 * instead of a message. Packets and connection losses are queued as well, and dispatch is where
 * they take effect: it hands each message to apply, which updates the fields and then tells the
 * listeners. Every queued event carries the generation of its connection, so what is left from an
 * earlier one can be told apart. snapshot and restore copy the session's state out and back in.
 */
#include "platform/net/client_session.h"

#include <algorithm>
#include <type_traits>

#include "platform/net/wire/codec.h"
#include "platform/net/wire/names.h"
#include "platform/net/wire/protocol_constants.h"

namespace korvalin::net {
namespace {

wire::RoomSettings settings_of(const RoomOptions& options) {
    // Out-of-range counts are sent as 0 so the service refuses them with its reason.
    const int max_players = options.max_players >= 1 && options.max_players <= 255 ? options.max_players : 0;
    // The cast alone would wrap: 300 players would arrive as 44 and look like a valid request.
    return wire::RoomSettings{static_cast<std::uint8_t>(max_players), options.visible, options.open};
}

RoomOptions options_of(const wire::RoomSettings& settings) {
    return RoomOptions{settings.max_players, settings.visible, settings.open};
}

}  // namespace

// JoiningRoom counts as connected, so pings and nickname changes still go out while a room entry
// is waiting for its answer.
bool ClientSession::connected() const {
    return state_ != ClientState::Disconnected && state_ != ClientState::Connecting;
}

// Without a send hook the message is dropped silently, and callers that have already changed their
// state keep that change.
void ClientSession::send(const wire::ClientMessage& message, Delivery delivery) {
    if (send_) send_(delivery, wire::encode(message));
}

// Raising the generation makes dispatch skip packets and losses still queued from the previous
// connection. A ticket left from an unfinished move is dropped, so the new connection does not
// redeem it. The nickname stays and is sent again after the Welcome.
void ClientSession::begin_connecting() {
    ++generation_;
    clear_room();
    room_list_.clear();
    pending_ticket_ = 0;
    state_ = ClientState::Connecting;
}

// Hello goes first, then the ticket if a Redirect left one; 0 means there is none. The ticket is
// cleared so that it is redeemed only once. The state is not touched here: a first connection
// waits for Welcome, and a move between hosts goes on in JoiningRoom.
void ClientSession::transport_connected(const std::string& game_version) {
    send(wire::Hello{game_version});
    if (pending_ticket_ != 0) send(wire::Redeem{pending_ticket_});
    pending_ticket_ = 0;
}

// Decoding happens at once so the caller learns of a malformed packet, but true means only that
// the message was queued: nothing changes and no listener runs until dispatch.
bool ClientSession::receive(std::span<const std::uint8_t> packet, Delivery delivery) {
    auto decoded = wire::decode_server(packet);
    if (!decoded) return false;
    events_.push_back({Incoming{std::move(*decoded.message), delivery}, generation_});
    return true;
}

// The loss takes its place behind the packets received before it, so those are still applied
// first.
void ClientSession::transport_lost(DisconnectReason reason) { events_.push_back({Lost{reason}, generation_}); }

// The refusal waits for dispatch, so a listener is not called from inside the request that failed.
// It arrives through on_refused, the same way as a refusal by the service.
void ClientSession::refuse_locally(Operation operation, RefusalReason reason, std::string text) {
    events_.push_back({Refusal{operation, reason, std::move(text)}, generation_});
}

void ClientSession::dispatch(ListenerList& listeners) {
    // Reports may lead to new requests and new local refusals; those join
    // the queue and are dispatched in this same call.
    while (!events_.empty()) {
        // The event is taken out of the queue before any listener runs, since a listener's
        // requests may add events and restore empties the queue.
        Event event = std::move(events_.front());
        events_.pop_front();
        if (auto* refusal = std::get_if<Refusal>(&event.what)) {
            // A refusal is always news to the game, whatever connection it came from.
            listeners.notify([&](RoomListener& l) { l.on_refused(*refusal); });
            continue;
        }
        // A packet queued under generation 3 is skipped here if begin_connecting or restore has
        // raised the number to 4 meanwhile, even when a listener did so earlier in this loop.
        if (event.generation != generation_) continue;
        if (auto* incoming = std::get_if<Incoming>(&event.what)) {
            if (state_ == ClientState::Disconnected) continue;
            // The tap sees the packet before it is applied, and only those packets that get past
            // the checks above. Local refusals do not pass through it.
            if (tap_) tap_({SessionEvent::Kind::Packet, incoming->delivery, wire::encode(incoming->message), {}});
            apply(incoming->message, incoming->delivery, listeners);
        } else if (auto* lost = std::get_if<Lost>(&event.what)) {
            // A second loss reported for the same connection stops here, so the game hears of it
            // once.
            if (state_ == ClientState::Disconnected) continue;
            if (tap_) tap_({SessionEvent::Kind::Lost, Delivery::Reliable, {}, lost->reason});
            // The state is already Disconnected and the room empty when the listeners hear of it,
            // so they can start a new connection from the callback without having it overwritten
            // afterwards.
            state_ = ClientState::Disconnected;
            clear_room();
            room_list_.clear();
            listeners.notify([&](RoomListener& l) { l.on_connection_lost(lost->reason); });
        }
    }
}

// Leaves state_ to the caller and keeps the nickname, which belongs to the player and not to the
// room. Object serials start again at 1, so 0 is not handed out.
void ClientSession::clear_room() {
    room_name_.clear();
    room_options_ = {};
    players_.clear();
    master_actor_ = 0;
    room_scene_.clear();
    local_actor_ = 0;
    objects_.clear();
    next_object_serial_ = 1;
}

// Most branches first drop a message that does not fit the current state, such as a room message
// after leaving. The fields are updated before the listeners are called, because these may query
// the session or send new requests from the callback.
void ClientSession::apply(const wire::ServerMessage& message, Delivery delivery, ListenerList& listeners) {
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, wire::Welcome>) {
                // A connection moved to a room host on the way into a room is
                // no news to the game; its ticket carried the nickname.
                if (state_ != ClientState::Connecting) return;
                state_ = ClientState::ConnectedToMaster;
                // A nickname chosen before the connection was up has only been stored so far; this
                // is where the service learns it.
                if (!nickname_.empty()) send(wire::SetNickname{nickname_});
                listeners.notify([](RoomListener& l) { l.on_connected_to_master(); });
            } else if constexpr (std::is_same_v<T, wire::Redirect>) {
                // The ticket must be stored before move_to_ is called, since transport_connected
                // on the new host looks for it.
                pending_ticket_ = m.ticket;
                // The lobby was the old host's: a refused entry comes back to the plain connected state.
                if (state_ == ClientState::JoiningRoom) state_before_join_ = ClientState::ConnectedToMaster;
                if (state_ == ClientState::InLobby) state_ = ClientState::ConnectedToMaster;
                room_list_.clear();
                if (move_to_) move_to_(m.host, m.port);
            } else if constexpr (std::is_same_v<T, wire::Refused>) {
                const bool entering = m.operation == Operation::CreateRoom || m.operation == Operation::JoinRoom ||
                                      m.operation == Operation::JoinOrCreateRoom;
                // Only a refused entry moves the state: a player who asked from the lobby is back
                // in InLobby, one who asked from outside it in ConnectedToMaster. Refusals of
                // other operations are just passed on.
                if (entering && state_ == ClientState::JoiningRoom) state_ = state_before_join_;
                Refusal refusal{m.operation, m.reason, m.text};
                listeners.notify([&](RoomListener& l) { l.on_refused(refusal); });
            } else if constexpr (std::is_same_v<T, wire::LobbyJoined>) {
                if (state_ != ClientState::ConnectedToMaster && state_ != ClientState::InLobby) return;
                state_ = ClientState::InLobby;
                listeners.notify([](RoomListener& l) { l.on_joined_lobby(); });
            } else if constexpr (std::is_same_v<T, wire::RoomList>) {
                if (state_ != ClientState::InLobby) return;
                // Each message replaces the whole list; nothing is merged with the rooms known
                // before.
                room_list_.clear();
                for (const auto& r : m.rooms)
                    room_list_.push_back({r.name, r.visible, r.open, r.player_count, r.max_players});
                listeners.notify([&](RoomListener& l) { l.on_room_list_update(room_list_); });
            } else if constexpr (std::is_same_v<T, wire::RoomJoined>) {
                // This has to come before the fields are filled, as it empties the same ones. It
                // also drops object records and serials from an earlier room.
                clear_room();
                state_ = ClientState::InRoom;
                room_list_.clear();
                room_name_ = m.name;
                room_options_ = options_of(m.settings);
                local_actor_ = m.local_actor;
                master_actor_ = m.master_actor;
                room_scene_ = m.scene;
                for (const auto& p : m.players) players_.push_back({p.actor, p.nickname});
                listeners.notify([](RoomListener& l) { l.on_joined_room(); });
            } else if constexpr (std::is_same_v<T, wire::RoomLeft>) {
                if (state_ != ClientState::InRoom) return;
                clear_room();
                // Leaving ends in the plain connected state even if the room was entered from the
                // lobby; join_lobby has to be called again.
                state_ = ClientState::ConnectedToMaster;
                listeners.notify([](RoomListener& l) { l.on_left_room(); });
            } else if constexpr (std::is_same_v<T, wire::PlayerJoined>) {
                if (!in_room()) return;
                Player player{m.player.actor, m.player.nickname};
                players_.push_back(player);
                listeners.notify([&](RoomListener& l) { l.on_player_entered(player); });
            } else if constexpr (std::is_same_v<T, wire::PlayerLeft>) {
                if (!in_room()) return;
                auto it = std::find_if(players_.begin(), players_.end(),
                                       [&](const Player& p) { return p.actor == m.actor; });
                if (it == players_.end()) return;
                // The copy outlives the erase, so listeners can still be told who left.
                const Player player = *it;
                players_.erase(it);
                // Compared before the new master is stored, or a switch would never show. By the
                // time on_player_left runs the new master is already in place; the separate notice
                // of the switch follows it.
                const bool master_switched = m.master_actor != master_actor_;
                master_actor_ = m.master_actor;
                listeners.notify([&](RoomListener& l) { l.on_player_left(player); });
                if (master_switched)
                    listeners.notify([&](RoomListener& l) { l.on_master_client_switched(m.master_actor); });
            } else if constexpr (std::is_same_v<T, wire::NicknameChanged>) {
                if (!in_room()) return;
                for (auto& p : players_) {
                    if (p.actor != m.actor) continue;
                    p.nickname = m.nickname;
                    // Listeners get a copy, and the loop ends right after them, so it does not
                    // matter if they change the player list.
                    const Player player = p;
                    listeners.notify([&](RoomListener& l) { l.on_nickname_changed(player); });
                    break;
                }
            } else if constexpr (std::is_same_v<T, wire::SceneLoad>) {
                if (!in_room()) return;
                // The scene sent by the service replaces the one load_scene_for_room may have
                // noted on its own.
                room_scene_ = m.scene;
                listeners.notify([&](RoomListener& l) { l.on_scene_load_requested(m.scene, m.from); });
            } else if constexpr (std::is_same_v<T, wire::ObjectCreated>) {
                if (!in_room()) return;
                objects_[m.object] = ObjectRecord{m.owner, true};
                NetworkObject object{m.object, m.owner, m.template_name, m.data};
                listeners.notify([&](RoomListener& l) { l.on_object_instantiated(object); });
            } else if constexpr (std::is_same_v<T, wire::ObjectDestroyed>) {
                if (!in_room()) return;
                objects_.erase(m.object);
                listeners.notify([&](RoomListener& l) { l.on_object_destroyed(m.object); });
            } else if constexpr (std::is_same_v<T, wire::OwnerChanged>) {
                if (!in_room()) return;
                auto it = objects_.find(m.object);
                if (m.owner == 0) {
                    // Back to the master client: only instantiated objects keep a record.
                    if (it != objects_.end() && !it->second.instantiated) objects_.erase(it);
                } else if (it != objects_.end()) {
                    it->second.owner = m.owner;
                } else {
                    // Marked as not instantiated, so the record can be dropped when the object
                    // goes back to the master client.
                    objects_[m.object] = ObjectRecord{m.owner, false};
                }
                // The message may carry owner 0, but listeners need an actor: for scene object 7
                // with master 2, the record is gone and owner_of answers 2.
                const int owner = owner_of(m.object);
                listeners.notify([&](RoomListener& l) { l.on_ownership_changed(m.object, owner); });
            } else if constexpr (std::is_same_v<T, wire::Match>) {
                if (!in_room()) return;
                MatchMessage received{m.from, m.object, m.code, m.payload, delivery};
                listeners.notify([&](RoomListener& l) { l.on_match_message(received); });
            } else {
                // The condition depends on T, so it is evaluated only for a message type that has
                // no branch above; adding one without handling it fails the build.
                static_assert(std::is_same_v<T, void>, "every server message is applied");
            }
        },
        message);
}

// The state changes only when LobbyJoined arrives. Asking again from inside the lobby is allowed
// and sends the request once more.
void ClientSession::join_lobby() {
    if (state_ != ClientState::ConnectedToMaster && state_ != ClientState::InLobby)
        return refuse_locally(Operation::JoinLobby, RefusalReason::WrongState,
                              in_room() ? "leave the room before joining the lobby" : "not connected");
    send(wire::JoinLobby{});
}

// More than a check: on success it moves the session to JoiningRoom, so the caller must send its
// request. A second entry tried before the answer is then refused here.
bool ClientSession::may_enter_room(Operation operation, std::string_view name) {
    if (state_ != ClientState::ConnectedToMaster && state_ != ClientState::InLobby) {
        refuse_locally(operation, RefusalReason::WrongState,
                       connected() ? "already in or entering a room" : "not connected");
        return false;
    }
    if (name.size() > kMaxWireStringBytes) {
        refuse_locally(operation, RefusalReason::InvalidRoomName, "room name is far too long");
        return false;
    }
    // Saved before it is overwritten, so that a refusal by the service can put it back.
    state_before_join_ = state_;
    state_ = ClientState::JoiningRoom;
    return true;
}

void ClientSession::create_room(std::string_view name, const RoomOptions& options) {
    if (may_enter_room(Operation::CreateRoom, name)) send(wire::CreateRoom{std::string(name), settings_of(options)});
}

void ClientSession::join_room(std::string_view name) {
    if (may_enter_room(Operation::JoinRoom, name)) send(wire::JoinRoom{std::string(name)});
}

void ClientSession::join_or_create_room(std::string_view name, const RoomOptions& options) {
    if (may_enter_room(Operation::JoinOrCreateRoom, name))
        send(wire::JoinOrCreateRoom{std::string(name), settings_of(options)});
}

// The session stays in the room until RoomLeft arrives, so room messages that come before it are
// still applied.
void ClientSession::leave_room() {
    if (!in_room()) return refuse_locally(Operation::LeaveRoom, RefusalReason::WrongState, "not in a room");
    send(wire::LeaveRoom{});
}

void ClientSession::set_nickname(std::string_view nickname) {
    if (auto problem = nickname_problem(nickname))
        return refuse_locally(Operation::SetNickname, RefusalReason::InvalidNickname, *problem);
    // Kept even without a connection. Inside a room the player's own entry changes at once, but
    // on_nickname_changed is called only when the service sends NicknameChanged.
    nickname_ = std::string(nickname);
    for (auto& p : players_)
        if (p.actor == local_actor_) p.nickname = nickname_;
    if (connected()) send(wire::SetNickname{nickname_});
}

// Failures are reported by the return value alone; no refusal is queued. True means the message
// was handed to send, not that it arrived. The range of `target` is checked before it is narrowed
// to 16 bits.
bool ClientSession::send_message(std::uint8_t code, std::span<const std::uint8_t> payload, Delivery delivery,
                                 ObjectId object, int target) {
    if (!in_room() || payload.size() > kMaxMatchPayloadBytes || target < 0 || target > kMaxActorNumber) return false;
    wire::Match m;
    m.from = static_cast<std::uint16_t>(local_actor_);
    m.target = static_cast<std::uint16_t>(target);
    m.object = object;
    m.code = code;
    m.payload.assign(payload.begin(), payload.end());
    send(m, delivery);
    return true;
}

void ClientSession::load_scene_for_room(std::string_view scene) {
    if (!in_room()) return refuse_locally(Operation::LoadScene, RefusalReason::WrongState, "not in a room");
    if (scene.size() > kMaxSceneNameBytes)
        return refuse_locally(Operation::LoadScene, RefusalReason::InvalidArgument, "scene name too long");
    // Noted before the service answers, so the session already names the new scene while the
    // request is under way.
    room_scene_ = std::string(scene);
    send(wire::LoadScene{std::string(scene)});
}

// Returns the new object's id, or 0 when the request is refused locally. The id is made here
// without waiting for the service, so the caller can use it immediately.
ObjectId ClientSession::instantiate(std::string_view template_name, std::span<const std::uint8_t> data) {
    if (!in_room()) {
        refuse_locally(Operation::Instantiate, RefusalReason::WrongState, "not in a room");
        return 0;
    }
    if (template_name.size() > kMaxTemplateNameBytes || data.size() > kMaxObjectDataBytes) {
        refuse_locally(Operation::Instantiate, RefusalReason::InvalidArgument, "template name or data too long");
        return 0;
    }
    // Bounds how far the serial can run within the actor's ids. Serials are not given back when an
    // object is destroyed, so the limit counts all objects created during the stay in the room.
    if (next_object_serial_ >= kSceneObjectIdLimit) {
        refuse_locally(Operation::Instantiate, RefusalReason::ServerBusy, "no object ids left");
        return 0;
    }
    const ObjectId id = first_object_id_of(local_actor_) + next_object_serial_++;
    // With the record in place before sending, owner_of names the local player at once.
    objects_[id] = ObjectRecord{local_actor_, true};
    send(wire::InstantiateObject{id, std::string(template_name), wire::Bytes(data.begin(), data.end())});
    return id;
}

void ClientSession::destroy_object(ObjectId object) {
    if (!in_room()) return refuse_locally(Operation::DestroyObject, RefusalReason::WrongState, "not in a room");
    auto it = objects_.find(object);
    // Only the player's own instantiated objects are forgotten right away. For others the record
    // stays until ObjectDestroyed arrives, since the service may refuse the request; the request
    // itself is sent in both cases.
    if (it != objects_.end() && it->second.instantiated && it->second.owner == local_actor_) objects_.erase(it);
    send(wire::DestroyObject{object});
}

// The record is left alone until OwnerChanged arrives, so owner_of keeps giving the old owner
// until then. Owner 0 is not accepted from the game, though the service uses it to hand an object
// back to the master.
void ClientSession::transfer_ownership(ObjectId object, int new_owner) {
    if (!in_room()) return refuse_locally(Operation::TransferOwnership, RefusalReason::WrongState, "not in a room");
    if (new_owner <= 0 || new_owner > kMaxActorNumber)
        return refuse_locally(Operation::TransferOwnership, RefusalReason::InvalidArgument, "no such actor");
    send(wire::TransferOwnership{object, static_cast<std::uint16_t>(new_owner)});
}

void ClientSession::ping() {
    if (connected()) send(wire::Ping{});
}

// Queued events, the room list and a pending ticket are not part of it. Objects are sorted by id
// so that the result does not depend on the order in which the container holds them.
SessionSnapshot ClientSession::snapshot() const {
    SessionSnapshot s;
    s.state = state_;
    s.state_before_join = state_before_join_;
    s.room_name = room_name_;
    s.room_options = room_options_;
    s.players = players_;
    s.master_actor = master_actor_;
    s.room_scene = room_scene_;
    s.local_actor = local_actor_;
    s.nickname = nickname_;
    for (const auto& [id, record] : objects_) s.objects.push_back({id, record.owner, record.instantiated});
    std::sort(s.objects.begin(), s.objects.end(), [](const auto& x, const auto& y) { return x.id < y.id; });
    s.next_object_serial = next_object_serial_;
    return s;
}

// Replaces the state without sending anything or calling listeners. Queued events are discarded,
// as they belong to the state being replaced. The serial is restored too, so the next instantiate
// gives the same id as it would have after the snapshot.
void ClientSession::restore(const SessionSnapshot& s) {
    events_.clear();
    ++generation_;
    room_list_.clear();
    pending_ticket_ = 0;
    state_ = s.state;
    state_before_join_ = s.state_before_join;
    room_name_ = s.room_name;
    room_options_ = s.room_options;
    players_ = s.players;
    master_actor_ = s.master_actor;
    room_scene_ = s.room_scene;
    local_actor_ = s.local_actor;
    nickname_ = s.nickname;
    objects_.clear();
    for (const auto& o : s.objects) objects_[o.id] = ObjectRecord{o.owner, o.instantiated};
    next_object_serial_ = s.next_object_serial;
}

// A record decides first; a scene object without one belongs to the master client. With master 3,
// unrecorded scene object 5 gives 3, and after a switch to 4 it gives 4 without any change to the
// records. Unknown objects, id 0 and calls outside a room give 0.
int ClientSession::owner_of(ObjectId object) const {
    if (!in_room()) return 0;
    if (auto it = objects_.find(object); it != objects_.end()) return it->second.owner;
    if (object != 0 && object < kSceneObjectIdLimit) return master_actor_;
    return 0;
}

}  // namespace korvalin::net
