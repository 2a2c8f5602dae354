#pragma once
// What a recording of a match keeps of the client's session: where the
// session stood when the match began, and each thing the service's packets
// handed the game afterwards. A session restored from the first and fed the
// second, with the game's own requests made again, reports the same things
// in the same order and answers every question the same way.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/net/room_types.h"

namespace korvalin::net {

struct SessionSnapshot {
    struct Object {
        ObjectId id = 0;
        int owner = 0;
        bool instantiated = false;  // by a player (not an object placed in the scene)
        bool operator==(const Object&) const = default;
    };
    ClientState state = ClientState::Disconnected;
    ClientState state_before_join = ClientState::ConnectedToMaster;
    std::string room_name;
    RoomOptions room_options;
    std::vector<Player> players;  // in order of joining
    int master_actor = 0;
    std::string room_scene;
    int local_actor = 0;
    std::string nickname;
    std::vector<Object> objects;  // in order of id
    std::uint32_t next_object_serial = 1;
};

// One thing the session handed the game: a server message, as its packet
// (the room service's own encoding), or the loss of the connection.
struct SessionEvent {
    enum class Kind : std::uint8_t { Packet = 0, Lost = 1 };
    Kind kind = Kind::Packet;
    Delivery delivery = Delivery::Reliable;            // Packet
    std::vector<std::uint8_t> packet;                  // Packet
    DisconnectReason reason = DisconnectReason::None;  // Lost
};

// Told each event just before the session applies it.
using SessionTap = std::function<void(const SessionEvent&)>;

}  // namespace korvalin::net
