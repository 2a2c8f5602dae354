#pragma once
// Encoding and bounds-checked decoding of whole packets: header, then the
// message's fields. Decoding never trusts a length: each read is checked, the
// header length must match the packet, and no bytes may be left over.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/net/wire/messages.h"

namespace korvalin::net::wire {

enum class DecodeProblem {
    TooShort,        // shorter than the header
    WrongVersion,    // another protocol version
    Oversized,       // longer than the side's packet limit
    LengthMismatch,  // header length is not the packet's
    UnknownType,     // no such message type
    BadField,        // a field runs past the end, is too long, or has a bad value
    TrailingBytes,   // bytes left after the last field
};

struct DecodeError {
    DecodeProblem problem = DecodeProblem::BadField;
    std::string detail;
};

template <class Message>
struct Decoded {
    std::optional<Message> message;
    DecodeError error;  // meaningful only when message is empty
    explicit operator bool() const { return message.has_value(); }
};

Bytes encode(const ClientMessage& message);
Bytes encode(const ServerMessage& message);

Decoded<ClientMessage> decode_client(std::span<const std::uint8_t> packet);
Decoded<ServerMessage> decode_server(std::span<const std::uint8_t> packet);

// The message type byte of a well-formed header, for routing before a full
// decode (e.g. the server forwards match messages without re-encoding them).
std::optional<std::uint8_t> peek_type(std::span<const std::uint8_t> packet);

// How a client's decode problem is answered: the reason sent with the disconnect.
DisconnectReason disconnect_reason_for(DecodeProblem problem);
std::string_view to_text(DecodeProblem problem);

}  // namespace korvalin::net::wire
