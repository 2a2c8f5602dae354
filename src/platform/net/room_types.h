#pragma once
// Values the game exchanges with the multiplayer room service.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/net/wire/reasons.h"

namespace korvalin::net {

// A network object: ids below 2^20 are objects placed in a scene (owned by
// the master client unless handed on); an actor's own objects carry the
// actor's number in their upper bits.
using ObjectId = std::uint32_t;

enum class Delivery { Reliable, Unreliable };

// What a room is created with. The game's rooms: 2 players, visible, open.
struct RoomOptions {
    int max_players = 2;
    bool visible = true;
    bool open = true;
};

// One room of the room list.
struct RoomInfo {
    std::string name;
    bool visible = true;
    bool open = true;
    int player_count = 0;
    int max_players = 0;
    bool operator==(const RoomInfo&) const = default;
};

struct Player {
    int actor = 0;  // 1 for the first player of the room, then in order of joining
    std::string nickname;
    bool operator==(const Player&) const = default;
};

struct MatchMessage {
    int sender = 0;       // actor number, checked by the server
    ObjectId object = 0;  // 0, or an object the sender owns
    std::uint8_t code = 0;
    std::vector<std::uint8_t> payload;
    Delivery delivery = Delivery::Reliable;
};

struct NetworkObject {
    ObjectId id = 0;
    int owner = 0;
    std::string template_name;
    std::vector<std::uint8_t> data;
};

// The service said no: which operation, why, and the service's own words.
struct Refusal {
    Operation operation = Operation::Connect;
    RefusalReason reason = RefusalReason::InvalidArgument;
    std::string text;
};

enum class ClientState {
    Disconnected,
    Connecting,         // transport and version check under way
    ConnectedToMaster,  // connected; neither in the lobby nor in a room
    InLobby,
    JoiningRoom,
    InRoom,
};

}  // namespace korvalin::net
