#pragma once
// Reports of the room service. The client calls these from its poll(), on
// the game's frame loop, in the order the service sent them; each default
// does nothing so a component overrides only what it reacts to.
#include <string>
#include <vector>

#include "platform/net/room_types.h"

namespace korvalin::net {

class RoomListener {
public:
    virtual ~RoomListener() = default;

    virtual void on_connected_to_master() {}
    virtual void on_joined_lobby() {}
    // The service's full list of the lobby's rooms, in order of creation.
    virtual void on_room_list_update(const std::vector<RoomInfo>& /*rooms*/) {}
    virtual void on_joined_room() {}
    virtual void on_left_room() {}
    virtual void on_player_entered(const Player& /*player*/) {}
    virtual void on_player_left(const Player& /*player*/) {}
    virtual void on_nickname_changed(const Player& /*player*/) {}
    virtual void on_master_client_switched(int /*new_master_actor*/) {}
    // Any operation the service (or the client, for a request it cannot send) turned down.
    virtual void on_refused(const Refusal& /*refusal*/) {}
    virtual void on_match_message(const MatchMessage& /*message*/) {}
    // The master client asks everyone in the room to load a scene.
    virtual void on_scene_load_requested(const std::string& /*scene*/, int /*by_actor*/) {}
    virtual void on_object_instantiated(const NetworkObject& /*object*/) {}
    virtual void on_object_destroyed(ObjectId /*object*/) {}
    virtual void on_ownership_changed(ObjectId /*object*/, int /*owner*/) {}
    // The connection is gone (or never came up); the reason says why.
    virtual void on_connection_lost(DisconnectReason /*reason*/) {}
};

}  // namespace korvalin::net
