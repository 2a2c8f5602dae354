#pragma once
// The game's view of the multiplayer room service. Operations return at
// once; their outcome comes later as a report to the listeners, delivered
// from poll(), which the game calls once per frame. Nothing is ever called
// from another thread.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/room_listener.h"
#include "platform/net/room_types.h"
#include "platform/net/session_record.h"

namespace korvalin::net {

class RoomClient {
public:
    virtual ~RoomClient() = default;

    // The frame-loop call: sends and receives, then dispatches the reports.
    virtual void poll() = 0;
    // Listeners are not owned; remove one before it goes. Removing (or
    // adding) during a report is safe and takes effect for the next one.
    virtual void add_listener(RoomListener& listener) = 0;
    virtual void remove_listener(RoomListener& listener) = 0;

    // Connection with the stored settings. Reports: connected to master, or connection lost.
    virtual void connect(std::string_view game_version) = 0;
    virtual void disconnect() = 0;
    virtual ClientState state() const = 0;
    bool is_connected_to_master() const {
        return state() != ClientState::Disconnected && state() != ClientState::Connecting;
    }

    // Lobby. Reports: lobby joined, then room list updates while in the lobby.
    virtual void join_lobby() = 0;
    virtual bool in_lobby() const = 0;
    virtual const std::vector<RoomInfo>& room_list() const = 0;

    // Rooms. Reports: joined room, or a refusal with its reason.
    virtual void create_room(std::string_view name, const RoomOptions& options) = 0;
    virtual void join_room(std::string_view name) = 0;
    virtual void join_or_create_room(std::string_view name, const RoomOptions& options) = 0;
    virtual void leave_room() = 0;
    virtual bool in_room() const = 0;
    virtual const std::string& room_name() const = 0;
    virtual const RoomOptions& room_options() const = 0;
    virtual int player_count() const = 0;
    virtual const std::vector<Player>& players() const = 0;  // in order of joining
    virtual int master_actor() const = 0;
    bool is_master_client() const { return in_room() && master_actor() == local_actor(); }
    // The scene the room's master client last asked everyone to load, or empty.
    virtual const std::string& room_scene() const = 0;

    // The local player. The actor number is 0 outside a room.
    virtual int local_actor() const = 0;
    virtual const std::string& local_nickname() const = 0;
    // Takes effect locally at once and is sent to the room; an invalid
    // name (over 24 characters, not UTF-8, control characters) is refused.
    virtual void set_nickname(std::string_view nickname) = 0;

    // Match messages to the other players (target 0) or to one actor. The
    // server drops a message about an object the sender does not own; ask
    // is_mine() first. False when it cannot be sent at all (not in a room,
    // payload over 1024 bytes).
    virtual bool send_message(std::uint8_t code, std::span<const std::uint8_t> payload, Delivery delivery,
                              ObjectId object = 0, int target = 0) = 0;
    // The master client asks the others to load a scene (it loads it itself).
    virtual void load_scene_for_room(std::string_view scene) = 0;

    // Network objects: created by and owned by the local player; 0 on failure.
    virtual ObjectId instantiate(std::string_view template_name, std::span<const std::uint8_t> data) = 0;
    virtual void destroy_object(ObjectId object) = 0;
    virtual void transfer_ownership(ObjectId object, int new_owner) = 0;
    virtual int owner_of(ObjectId object) const = 0;
    bool is_mine(ObjectId object) const { return in_room() && owner_of(object) == local_actor(); }

    // For recording a match: where the session stands now, and a tap told
    // every event the game is handed from here on (empty: no more). A client
    // without a session of the game's protocol has neither.
    virtual std::optional<SessionSnapshot> session_snapshot() const { return std::nullopt; }
    virtual void set_session_tap(SessionTap /*tap*/) {}
};

}  // namespace korvalin::net
