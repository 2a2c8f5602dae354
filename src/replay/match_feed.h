#pragma once
// The room client a match replay plays against: no network, a session of
// the game's own protocol put where the recording began, and the recorded
// events handed to it at the polls of the frames they came in. The match's
// components ask it and hear from it as from the live client; what they
// send goes nowhere.
#include <cstdint>
#include <vector>

#include "platform/net/client_session.h"
#include "platform/net/listener_list.h"
#include "platform/net/room_client.h"
#include "replay/match_record.h"

namespace korvalin::replay {

class MatchFeed final : public net::RoomClient {
public:
    explicit MatchFeed(MatchRecord record);

    // The frame about to run, counted from the match's start: its poll hands over that frame's events.
    void set_frame(std::uint64_t frame) { frame_ = frame; }
    // Whether every recorded event has been handed over.
    bool fed_all() const { return next_ >= record_.messages.size(); }

    void poll() override;
    void add_listener(net::RoomListener& listener) override { listeners_.add(listener); }
    void remove_listener(net::RoomListener& listener) override { listeners_.remove(listener); }

    // A replay never connects; leaving the connection ends it as on the live client.
    void connect(std::string_view game_version) override;
    void disconnect() override;
    net::ClientState state() const override { return session_.state(); }

    void join_lobby() override { session_.join_lobby(); }
    bool in_lobby() const override { return session_.in_lobby(); }
    const std::vector<net::RoomInfo>& room_list() const override { return session_.room_list(); }
    void create_room(std::string_view name, const net::RoomOptions& options) override {
        session_.create_room(name, options);
    }
    void join_room(std::string_view name) override { session_.join_room(name); }
    void join_or_create_room(std::string_view name, const net::RoomOptions& options) override {
        session_.join_or_create_room(name, options);
    }
    void leave_room() override { session_.leave_room(); }
    bool in_room() const override { return session_.in_room(); }
    const std::string& room_name() const override { return session_.room_name(); }
    const net::RoomOptions& room_options() const override { return session_.room_options(); }
    int player_count() const override { return static_cast<int>(session_.players().size()); }
    const std::vector<net::Player>& players() const override { return session_.players(); }
    int master_actor() const override { return session_.master_actor(); }
    const std::string& room_scene() const override { return session_.room_scene(); }
    int local_actor() const override { return session_.local_actor(); }
    const std::string& local_nickname() const override { return session_.local_nickname(); }
    void set_nickname(std::string_view nickname) override { session_.set_nickname(nickname); }
    bool send_message(std::uint8_t code, std::span<const std::uint8_t> payload, net::Delivery delivery,
                      net::ObjectId object = 0, int target = 0) override {
        return session_.send_message(code, payload, delivery, object, target);
    }
    void load_scene_for_room(std::string_view scene) override { session_.load_scene_for_room(scene); }
    net::ObjectId instantiate(std::string_view template_name, std::span<const std::uint8_t> data) override {
        return session_.instantiate(template_name, data);
    }
    void destroy_object(net::ObjectId object) override { session_.destroy_object(object); }
    void transfer_ownership(net::ObjectId object, int new_owner) override {
        session_.transfer_ownership(object, new_owner);
    }
    int owner_of(net::ObjectId object) const override { return session_.owner_of(object); }

private:
    MatchRecord record_;
    net::ClientSession session_;
    net::ListenerList listeners_;
    std::uint64_t frame_ = 0;
    std::size_t next_ = 0;
    bool polling_ = false;
};

}  // namespace korvalin::replay
