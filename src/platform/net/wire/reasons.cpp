/*
 * Turns the wire enums into short texts and tells whether a received number is one of the listed
 * values. The texts are string literals, so the returned views stay valid for the whole run. A
 * number without an enumerator still gets a fallback text, which lets a caller log a value before
 * or without checking it.
 */
#include "platform/net/wire/reasons.h"

namespace korvalin::net {

std::string_view to_text(Operation operation) {
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new operation without a text.
    switch (operation) {
        case Operation::Connect: return "connect";
        case Operation::JoinLobby: return "join lobby";
        case Operation::CreateRoom: return "create room";
        case Operation::JoinRoom: return "join room";
        case Operation::JoinOrCreateRoom: return "join or create room";
        case Operation::LeaveRoom: return "leave room";
        case Operation::SetNickname: return "set nickname";
        case Operation::SendMessage: return "send message";
        case Operation::LoadScene: return "load scene";
        case Operation::Instantiate: return "instantiate";
        case Operation::DestroyObject: return "destroy object";
        case Operation::TransferOwnership: return "transfer ownership";
    }
    // Reached when a number cast to the enum matches no enumerator, for example 0 or 13.
    return "unknown operation";
}

// Some texts match those of DisconnectReason, but the numbers differ: "rate limited" is 9 here and
// 8 there. Never cast one enum to the other.
std::string_view to_text(RefusalReason reason) {
    switch (reason) {
        case RefusalReason::GameVersionMismatch: return "game version mismatch";
        case RefusalReason::InvalidRoomName: return "invalid room name";
        case RefusalReason::InvalidNickname: return "invalid nickname";
        case RefusalReason::RoomNameTaken: return "room name taken";
        case RefusalReason::RoomFull: return "room full";
        case RefusalReason::RoomMissing: return "room missing";
        case RefusalReason::RoomClosed: return "room closed";
        case RefusalReason::InvalidRoomOptions: return "invalid room options";
        case RefusalReason::RateLimited: return "rate limited";
        case RefusalReason::WrongState: return "wrong state";
        case RefusalReason::NotPermitted: return "not permitted";
        case RefusalReason::InvalidArgument: return "invalid argument";
        case RefusalReason::ServerBusy: return "server busy";
    }
    return "unknown reason";
}

std::string_view to_text(DisconnectReason reason) {
    switch (reason) {
        case DisconnectReason::None: return "none";
        case DisconnectReason::ClientLeft: return "client left";
        case DisconnectReason::ProtocolVersionMismatch: return "protocol version mismatch";
        case DisconnectReason::GameVersionMismatch: return "game version mismatch";
        case DisconnectReason::MalformedPacket: return "malformed packet";
        case DisconnectReason::OversizedPacket: return "oversized packet";
        case DisconnectReason::UnknownMessage: return "unknown message";
        case DisconnectReason::ProtocolViolation: return "protocol violation";
        case DisconnectReason::RateLimited: return "rate limited";
        case DisconnectReason::HandshakeTimeout: return "handshake timeout";
        case DisconnectReason::IdleTimeout: return "idle timeout";
        case DisconnectReason::ServerShutdown: return "server shutdown";
        case DisconnectReason::ServerFull: return "server full";
        case DisconnectReason::ConnectionTimedOut: return "connection timed out";
        case DisconnectReason::ConnectFailed: return "nothing answered at the server address";
    }
    // Disconnect reasons have no is_known, so this fallback also covers the gap between 12 and
    // 100.
    return "unknown reason";
}

bool is_known(Operation operation) {
    const auto value = static_cast<std::uint8_t>(operation);
    // The bounds are the first and last enumerators, which run without gaps. A new operation
    // numbered 13 stays unknown until the upper bound is raised too.
    return value >= 1 && value <= 12;
}

bool is_known(RefusalReason reason) {
    const auto value = static_cast<std::uint8_t>(reason);
    // Zero is no refusal reason, so a zeroed byte is rejected. The upper bound must follow the
    // enum, as for operations.
    return value >= 1 && value <= 13;
}

}  // namespace korvalin::net
