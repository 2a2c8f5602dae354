#pragma once
// The client's side of the protocol, apart from any transport: it turns the
// game's requests into packets and the service's packets into state and
// reports. Incoming packets are queued as they arrive and applied when
// dispatched, so the state a listener reads is the state at its report.
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/net/listener_list.h"
#include "platform/net/room_types.h"
#include "platform/net/session_record.h"
#include "platform/net/wire/messages.h"

namespace korvalin::net {

class ClientSession {
public:
    using SendPacket = std::function<void(Delivery, std::vector<std::uint8_t>)>;
    // The service handed this client on to another room host: the transport
    // connects there (and calls transport_connected again).
    using MoveTo = std::function<void(const std::string& host, std::uint16_t port)>;
    explicit ClientSession(SendPacket send, MoveTo move_to = {})
        : send_(std::move(send)), move_to_(std::move(move_to)) {}

    // Transport events.
    void begin_connecting();
    void transport_connected(const std::string& game_version);
    // False when the packet does not decode; the transport then closes.
    bool receive(std::span<const std::uint8_t> packet, Delivery delivery);
    void transport_lost(DisconnectReason reason);
    void refuse_locally(Operation operation, RefusalReason reason, std::string text);

    // Applies the queued events in order and tells the listeners.
    void dispatch(ListenerList& listeners);
    bool has_pending_events() const { return !events_.empty(); }

    // Requests.
    void join_lobby();
    void create_room(std::string_view name, const RoomOptions& options);
    void join_room(std::string_view name);
    void join_or_create_room(std::string_view name, const RoomOptions& options);
    void leave_room();
    void set_nickname(std::string_view nickname);
    bool send_message(std::uint8_t code, std::span<const std::uint8_t> payload, Delivery delivery, ObjectId object,
                      int target);
    void load_scene_for_room(std::string_view scene);
    ObjectId instantiate(std::string_view template_name, std::span<const std::uint8_t> data);
    void destroy_object(ObjectId object);
    void transfer_ownership(ObjectId object, int new_owner);
    void ping();

    // State.
    ClientState state() const { return state_; }
    bool in_lobby() const { return state_ == ClientState::InLobby; }
    bool in_room() const { return state_ == ClientState::InRoom; }
    const std::vector<RoomInfo>& room_list() const { return room_list_; }
    const std::string& room_name() const { return room_name_; }
    const RoomOptions& room_options() const { return room_options_; }
    const std::vector<Player>& players() const { return players_; }
    int master_actor() const { return master_actor_; }
    const std::string& room_scene() const { return room_scene_; }
    int local_actor() const { return in_room() ? local_actor_ : 0; }
    const std::string& local_nickname() const { return nickname_; }
    int owner_of(ObjectId object) const;

    // Recording a match: the session as it stands, and each event as the
    // game is handed it (an empty tap stops telling). Playing one back: a
    // session put where the recording began.
    SessionSnapshot snapshot() const;
    void restore(const SessionSnapshot& snapshot);
    void set_tap(SessionTap tap) { tap_ = std::move(tap); }

private:
    struct Lost {
        DisconnectReason reason;
    };
    struct Incoming {
        wire::ServerMessage message;
        Delivery delivery;
    };
    // Each connection attempt is one generation: events of an earlier one,
    // still queued when the game connects again, are dropped.
    struct Event {
        std::variant<Incoming, Refusal, Lost> what;
        std::uint64_t generation;
    };

    struct ObjectRecord {
        int owner = 0;
        bool instantiated = false;
    };

    void apply(const wire::ServerMessage& message, Delivery delivery, ListenerList& listeners);
    void send(const wire::ClientMessage& message, Delivery delivery = Delivery::Reliable);
    bool connected() const;
    bool may_enter_room(Operation operation, std::string_view name);
    void clear_room();

    SendPacket send_;
    MoveTo move_to_;
    // The ticket to hand in once the connection to the next host stands.
    std::uint64_t pending_ticket_ = 0;
    std::deque<Event> events_;
    ClientState state_ = ClientState::Disconnected;
    ClientState state_before_join_ = ClientState::ConnectedToMaster;
    std::vector<RoomInfo> room_list_;
    std::string room_name_;
    RoomOptions room_options_;
    std::vector<Player> players_;
    int master_actor_ = 0;
    std::string room_scene_;
    int local_actor_ = 0;
    std::string nickname_;
    std::unordered_map<ObjectId, ObjectRecord> objects_;
    std::uint32_t next_object_serial_ = 1;
    std::uint64_t generation_ = 0;
    SessionTap tap_;
};

}  // namespace korvalin::net
