#pragma once
// A room client whose state is a ClientSession of the game's protocol: it
// owns the session and the listeners and answers the whole game-facing
// interface from the session. What differs between clients (how they
// connect, what carries the packets, when the reports come) is left to the
// class that derives from it: connect(), disconnect() and poll(), which hands
// the session what arrived and then calls session_.dispatch(listeners_).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/client_session.h"
#include "platform/net/listener_list.h"
#include "platform/net/room_client.h"

namespace korvalin::net {

class SessionRoomClient : public RoomClient {
public:
    SessionRoomClient(const SessionRoomClient&) = delete;
    SessionRoomClient& operator=(const SessionRoomClient&) = delete;

    void add_listener(RoomListener& listener) override { listeners_.add(listener); }
    void remove_listener(RoomListener& listener) override { listeners_.remove(listener); }

    ClientState state() const override { return session_.state(); }

    void join_lobby() override { session_.join_lobby(); }
    bool in_lobby() const override { return session_.in_lobby(); }
    const std::vector<RoomInfo>& room_list() const override { return session_.room_list(); }

    void create_room(std::string_view name, const RoomOptions& options) override {
        session_.create_room(name, options);
    }
    void join_room(std::string_view name) override { session_.join_room(name); }
    void join_or_create_room(std::string_view name, const RoomOptions& options) override {
        session_.join_or_create_room(name, options);
    }
    void leave_room() override { session_.leave_room(); }
    bool in_room() const override { return session_.in_room(); }
    const std::string& room_name() const override { return session_.room_name(); }
    const RoomOptions& room_options() const override { return session_.room_options(); }
    int player_count() const override { return static_cast<int>(session_.players().size()); }
    const std::vector<Player>& players() const override { return session_.players(); }
    int master_actor() const override { return session_.master_actor(); }
    const std::string& room_scene() const override { return session_.room_scene(); }

    int local_actor() const override { return session_.local_actor(); }
    const std::string& local_nickname() const override { return session_.local_nickname(); }
    void set_nickname(std::string_view nickname) override { session_.set_nickname(nickname); }

    bool send_message(std::uint8_t code, std::span<const std::uint8_t> payload, Delivery delivery, ObjectId object = 0,
                      int target = 0) override {
        return session_.send_message(code, payload, delivery, object, target);
    }
    void load_scene_for_room(std::string_view scene) override { session_.load_scene_for_room(scene); }
    ObjectId instantiate(std::string_view template_name, std::span<const std::uint8_t> data) override {
        return session_.instantiate(template_name, data);
    }
    void destroy_object(ObjectId object) override { session_.destroy_object(object); }
    void transfer_ownership(ObjectId object, int new_owner) override { session_.transfer_ownership(object, new_owner); }
    int owner_of(ObjectId object) const override { return session_.owner_of(object); }
    std::optional<SessionSnapshot> session_snapshot() const override { return session_.snapshot(); }
    void set_session_tap(SessionTap tap) override { session_.set_tap(std::move(tap)); }

protected:
    // The session sends its packets through send (and, if given, is handed
    // on to another room host through move_to); both may call into the
    // derived client, which is built by the time the session uses them.
    explicit SessionRoomClient(ClientSession::SendPacket send, ClientSession::MoveTo move_to = {})
        : session_(std::move(send), std::move(move_to)) {}
    ~SessionRoomClient() override = default;

    ClientSession session_;
    ListenerList listeners_;
};

}  // namespace korvalin::net
