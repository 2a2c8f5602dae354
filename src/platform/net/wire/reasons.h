#pragma once
// Why the service refused an operation or closed a connection. The numbers
// travel on the wire (refusals in a packet, disconnect reasons in ENet's
// disconnect data), so they never change meaning.
#include <cstdint>
#include <string_view>

namespace korvalin::net {

// The operation a refusal answers.
enum class Operation : std::uint8_t {
    Connect = 1,
    JoinLobby = 2,
    CreateRoom = 3,
    JoinRoom = 4,
    JoinOrCreateRoom = 5,
    LeaveRoom = 6,
    SetNickname = 7,
    SendMessage = 8,
    LoadScene = 9,
    Instantiate = 10,
    DestroyObject = 11,
    TransferOwnership = 12,
};

enum class RefusalReason : std::uint8_t {
    GameVersionMismatch = 1,
    InvalidRoomName = 2,
    InvalidNickname = 3,
    RoomNameTaken = 4,
    RoomFull = 5,
    RoomMissing = 6,
    RoomClosed = 7,
    InvalidRoomOptions = 8,
    RateLimited = 9,
    WrongState = 10,    // e.g. creating a room while already in one
    NotPermitted = 11,  // e.g. a scene load from a player who is not the master client
    InvalidArgument = 12,
    ServerBusy = 13,
};

enum class DisconnectReason : std::uint32_t {
    None = 0,
    ClientLeft = 1,
    ProtocolVersionMismatch = 2,
    GameVersionMismatch = 3,
    MalformedPacket = 4,
    OversizedPacket = 5,
    UnknownMessage = 6,
    ProtocolViolation = 7,
    RateLimited = 8,
    HandshakeTimeout = 9,
    IdleTimeout = 10,
    ServerShutdown = 11,
    ServerFull = 12,
    // Only seen by clients: the transport gave up, or nothing answered.
    ConnectionTimedOut = 100,
    ConnectFailed = 101,
};

std::string_view to_text(Operation operation);
std::string_view to_text(RefusalReason reason);
std::string_view to_text(DisconnectReason reason);

bool is_known(Operation operation);
bool is_known(RefusalReason reason);

}  // namespace korvalin::net
