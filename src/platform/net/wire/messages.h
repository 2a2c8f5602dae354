#pragma once
// The messages of the room service protocol, as plain values. Layout on the
// wire: codec.h; documented for people in docs/protocol.md.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/net/wire/reasons.h"

namespace korvalin::net::wire {

using Bytes = std::vector<std::uint8_t>;

// Room options as carried in create requests and room entries.
struct RoomSettings {
    std::uint8_t max_players = 2;
    bool visible = true;
    bool open = true;
    bool operator==(const RoomSettings&) const = default;
};

enum class ClientType : std::uint8_t {
    Hello = 0x01,
    JoinLobby = 0x02,
    LeaveLobby = 0x03,
    CreateRoom = 0x04,
    JoinRoom = 0x05,
    JoinOrCreateRoom = 0x06,
    LeaveRoom = 0x07,
    SetNickname = 0x08,
    Ping = 0x09,
    LoadScene = 0x0A,
    InstantiateObject = 0x0B,
    DestroyObject = 0x0C,
    TransferOwnership = 0x0D,
    Redeem = 0x0E,
    Match = 0x10,
};

enum class ServerType : std::uint8_t {
    Match = 0x10,  // same number and layout both ways: the server forwards the bytes
    Welcome = 0x41,
    Refused = 0x42,
    LobbyJoined = 0x43,
    RoomList = 0x44,
    RoomJoined = 0x45,
    RoomLeft = 0x46,
    PlayerJoined = 0x47,
    PlayerLeft = 0x48,
    NicknameChanged = 0x49,
    SceneLoad = 0x4A,
    ObjectCreated = 0x4B,
    ObjectDestroyed = 0x4C,
    OwnerChanged = 0x4D,
    Redirect = 0x4E,
};

// A match message: game data from one player to the others of the room.
// `from` is the sender's actor number; the server checks it and, when
// `object` is not 0, that the sender owns that object. `target` 0 means every
// other player of the room, otherwise the one actor.
struct Match {
    std::uint16_t from = 0;
    std::uint16_t target = 0;
    std::uint32_t object = 0;
    std::uint8_t code = 0;
    Bytes payload;
    bool operator==(const Match&) const = default;
};

// The one match code the service reads itself: a finished match's result,
// `u16` winner actor, which it records in its log once per room when it is
// credible (server/match_result.h).
inline constexpr std::uint8_t kMatchResultCode = 6;
// A player whose opponent has sent nothing for this long wins by absence;
// the service checks such a claim against the silence it saw itself.
inline constexpr int kMatchSilenceLimitSeconds = 10;

// Client to server.
struct Hello {
    std::string game_version;
    bool operator==(const Hello&) const = default;
};
struct JoinLobby {
    bool operator==(const JoinLobby&) const = default;
};
struct LeaveLobby {
    bool operator==(const LeaveLobby&) const = default;
};
struct CreateRoom {
    std::string name;
    RoomSettings settings;
    bool operator==(const CreateRoom&) const = default;
};
struct JoinRoom {
    std::string name;
    bool operator==(const JoinRoom&) const = default;
};
struct JoinOrCreateRoom {
    std::string name;
    RoomSettings settings;
    bool operator==(const JoinOrCreateRoom&) const = default;
};
struct LeaveRoom {
    bool operator==(const LeaveRoom&) const = default;
};
struct SetNickname {
    std::string nickname;
    bool operator==(const SetNickname&) const = default;
};
struct Ping {
    bool operator==(const Ping&) const = default;
};
struct LoadScene {
    std::string scene;
    bool operator==(const LoadScene&) const = default;
};
struct InstantiateObject {
    std::uint32_t object = 0;
    std::string template_name;
    Bytes data;
    bool operator==(const InstantiateObject&) const = default;
};
struct DestroyObject {
    std::uint32_t object = 0;
    bool operator==(const DestroyObject&) const = default;
};
struct TransferOwnership {
    std::uint32_t object = 0;
    std::uint16_t new_owner = 0;
    bool operator==(const TransferOwnership&) const = default;
};

// After Hello on the host a Redirect named: hands in its one-time ticket.
struct Redeem {
    std::uint64_t ticket = 0;
    bool operator==(const Redeem&) const = default;
};

using ClientMessage =
    std::variant<Hello, JoinLobby, LeaveLobby, CreateRoom, JoinRoom, JoinOrCreateRoom, LeaveRoom, SetNickname, Ping,
                 LoadScene, InstantiateObject, DestroyObject, TransferOwnership, Redeem, Match>;

// Server to client.
struct Welcome {
    std::uint32_t session = 0;
    bool operator==(const Welcome&) const = default;
};
struct Refused {
    Operation operation = Operation::Connect;
    RefusalReason reason = RefusalReason::InvalidArgument;
    std::string text;
    bool operator==(const Refused&) const = default;
};
struct LobbyJoined {
    bool operator==(const LobbyJoined&) const = default;
};
struct RoomEntry {
    std::string name;
    bool visible = true;
    bool open = true;
    std::uint8_t player_count = 0;
    std::uint8_t max_players = 0;
    bool operator==(const RoomEntry&) const = default;
};
struct RoomList {
    std::vector<RoomEntry> rooms;
    bool operator==(const RoomList&) const = default;
};
struct PlayerEntry {
    std::uint16_t actor = 0;
    std::string nickname;
    bool operator==(const PlayerEntry&) const = default;
};
struct RoomJoined {
    std::string name;
    bool created = false;
    std::uint16_t local_actor = 0;
    std::uint16_t master_actor = 0;
    RoomSettings settings;
    std::string scene;  // the scene the master client last loaded, or empty
    std::vector<PlayerEntry> players;
    bool operator==(const RoomJoined&) const = default;
};
struct RoomLeft {
    bool operator==(const RoomLeft&) const = default;
};
struct PlayerJoined {
    PlayerEntry player;
    bool operator==(const PlayerJoined&) const = default;
};
struct PlayerLeft {
    std::uint16_t actor = 0;
    std::uint16_t master_actor = 0;
    bool operator==(const PlayerLeft&) const = default;
};
struct NicknameChanged {
    std::uint16_t actor = 0;  // 0 when the sender is not in a room
    std::string nickname;
    bool operator==(const NicknameChanged&) const = default;
};
struct SceneLoad {
    std::uint16_t from = 0;
    std::string scene;
    bool operator==(const SceneLoad&) const = default;
};
struct ObjectCreated {
    std::uint32_t object = 0;
    std::uint16_t owner = 0;
    std::string template_name;
    Bytes data;
    bool operator==(const ObjectCreated&) const = default;
};
struct ObjectDestroyed {
    std::uint32_t object = 0;
    bool operator==(const ObjectDestroyed&) const = default;
};
struct OwnerChanged {
    std::uint32_t object = 0;
    std::uint16_t owner = 0;
    bool operator==(const OwnerChanged&) const = default;
};

// Go on at another room host: connect there, say Hello and, when the ticket
// is not 0, Redeem it (it enters the room the request was for). Ticket 0:
// only the connection moves (a front host spreading its clients).
struct Redirect {
    std::string host;
    std::uint16_t port = 0;
    std::uint64_t ticket = 0;
    bool operator==(const Redirect&) const = default;
};

using ServerMessage =
    std::variant<Welcome, Refused, LobbyJoined, RoomList, RoomJoined, RoomLeft, PlayerJoined, PlayerLeft,
                 NicknameChanged, SceneLoad, ObjectCreated, ObjectDestroyed, OwnerChanged, Redirect, Match>;

}  // namespace korvalin::net::wire
