/*
 * Turns message values into packets and back. Encoding writes the protocol version, the type byte
 * and a two-byte length, appends the message's fields, then fills in the length. Decoding goes the
 * other way: the header is checked first, the type byte picks a field decoder, and a common last
 * step decides whether the result is a message or an error. Nothing is kept between calls. The
 * field order in the encoders and in the decoder lambdas is the wire format itself, so a change on
 * one side needs the same change on the other.
 */
#include "platform/net/wire/codec.h"

#include <type_traits>

#include "platform/net/wire/byte_reader.h"
#include "platform/net/wire/byte_writer.h"
#include "platform/net/wire/protocol_constants.h"

namespace korvalin::net::wire {
namespace {

// These two bits make up the flags byte both of room settings and of room list entries. The
// decoders reject a byte with any other bit set, so a new flag has to be added to both of their
// masks, and older decoders will refuse packets that use it.
constexpr std::uint8_t kVisibleBit = 0x01;
constexpr std::uint8_t kOpenBit = 0x02;

// ---- encoding ------------------------------------------------------------

void write_settings(ByteWriter& out, const RoomSettings& settings) {
    out.u8(settings.max_players);
    // Packs both options into one byte: visible but not open gives 0x01, open but not visible
    // 0x02, both 0x03. The cast is needed because the bitwise or yields an int.
    out.u8(static_cast<std::uint8_t>((settings.visible ? kVisibleBit : 0) | (settings.open ? kOpenBit : 0)));
}

// Shared by RoomJoined, which writes one of these per player, and PlayerJoined. Their decoders
// each read actor, then nickname by hand, so both must follow a change made here.
void write_player(ByteWriter& out, const PlayerEntry& player) {
    out.u16(player.actor);
    out.str8(player.nickname);
}

// Used for both directions, which keeps the layout identical and lets a server pass the packet on
// unchanged.
void write_match(ByteWriter& out, const Match& m) {
    out.u16(m.from);
    out.u16(m.target);
    out.u32(m.object);
    out.u8(m.code);
    // The payload carries no length of its own. Its end is the end of the packet, so a field
    // written after it could not be told apart from payload bytes.
    out.rest(m.payload);
}

// Writes the low half first. As u32 is little-endian too, the result is a plain little-endian
// 64-bit number: 0x1122334455667788 goes out as 88 77 66 55 44 33 22 11.
void write_ticket(ByteWriter& out, std::uint64_t ticket) {
    out.u32(static_cast<std::uint32_t>(ticket & 0xFFFFFFFFu));
    out.u32(static_cast<std::uint32_t>(ticket >> 32));
}

std::uint64_t read_ticket(ByteReader& in) {
    // The two reads are separate statements because their order matters: inside one expression,
    // C++ would not fix which operand of the bitwise or is read first. Both halves are held as
    // 64-bit values, since shifting a 32-bit value left by 32 is undefined.
    const std::uint64_t low = in.u32();
    const std::uint64_t high = in.u32();
    return low | (high << 32);
}

// Picks the field layout at compile time from the alternative the variant holds. Fields are
// written without tags or names, so their order here is all the decoder has to go by.
void write_fields(ByteWriter& out, const ClientMessage& message) {
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, Hello>) {
                out.str8(m.game_version);
            } else if constexpr (std::is_same_v<T, CreateRoom> || std::is_same_v<T, JoinOrCreateRoom>) {
                out.str8(m.name);
                write_settings(out, m.settings);
            } else if constexpr (std::is_same_v<T, JoinRoom>) {
                out.str8(m.name);
            } else if constexpr (std::is_same_v<T, SetNickname>) {
                out.str8(m.nickname);
            } else if constexpr (std::is_same_v<T, LoadScene>) {
                out.str8(m.scene);
            } else if constexpr (std::is_same_v<T, InstantiateObject>) {
                out.u32(m.object);
                out.str8(m.template_name);
                out.bytes16(m.data);
            } else if constexpr (std::is_same_v<T, DestroyObject>) {
                out.u32(m.object);
            } else if constexpr (std::is_same_v<T, TransferOwnership>) {
                out.u32(m.object);
                out.u16(m.new_owner);
            } else if constexpr (std::is_same_v<T, Redeem>) {
                write_ticket(out, m.ticket);
            } else if constexpr (std::is_same_v<T, Match>) {
                write_match(out, m);
            } else if constexpr (std::is_same_v<T, JoinLobby> || std::is_same_v<T, LeaveLobby> ||
                                 std::is_same_v<T, LeaveRoom> || std::is_same_v<T, Ping>) {
                // no fields
            } else {
                // The condition depends on T, so it fires only when this branch is instantiated. A
                // type added to ClientMessage without a branch above therefore stops the build
                // instead of being sent with no fields.
                static_assert(!sizeof(T), "every client message has an encoder");
            }
        },
        message);
}

// The server-side counterpart, with the same compile-time check for alternatives that have no
// branch. The reads in decode_server must mirror these writes.
void write_fields(ByteWriter& out, const ServerMessage& message) {
    std::visit(
        [&](const auto& m) {
            using T = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<T, Welcome>) {
                out.u32(m.session);
            } else if constexpr (std::is_same_v<T, Refused>) {
                out.u8(static_cast<std::uint8_t>(m.operation));
                out.u8(static_cast<std::uint8_t>(m.reason));
                out.str8(m.text);
            } else if constexpr (std::is_same_v<T, RoomList>) {
                out.u16(static_cast<std::uint16_t>(m.rooms.size()));
                for (const auto& room : m.rooms) {
                    out.str8(room.name);
                    // Room entries put the flags before the player counts, while write_settings
                    // puts max_players before the flags. The two layouts differ, so write_settings
                    // cannot stand in for these lines.
                    out.u8(static_cast<std::uint8_t>((room.visible ? kVisibleBit : 0) | (room.open ? kOpenBit : 0)));
                    out.u8(room.player_count);
                    out.u8(room.max_players);
                }
            } else if constexpr (std::is_same_v<T, RoomJoined>) {
                out.str8(m.name);
                // Written as exactly 0 or 1, the two values the decoder accepts.
                out.u8(m.created ? 1 : 0);
                out.u16(m.local_actor);
                out.u16(m.master_actor);
                write_settings(out, m.settings);
                out.str8(m.scene);
                out.u8(static_cast<std::uint8_t>(m.players.size()));
                for (const auto& player : m.players) write_player(out, player);
            } else if constexpr (std::is_same_v<T, PlayerJoined>) {
                write_player(out, m.player);
            } else if constexpr (std::is_same_v<T, PlayerLeft>) {
                out.u16(m.actor);
                out.u16(m.master_actor);
            } else if constexpr (std::is_same_v<T, NicknameChanged>) {
                out.u16(m.actor);
                out.str8(m.nickname);
            } else if constexpr (std::is_same_v<T, SceneLoad>) {
                out.u16(m.from);
                out.str8(m.scene);
            } else if constexpr (std::is_same_v<T, ObjectCreated>) {
                out.u32(m.object);
                out.u16(m.owner);
                out.str8(m.template_name);
                out.bytes16(m.data);
            } else if constexpr (std::is_same_v<T, ObjectDestroyed>) {
                out.u32(m.object);
            } else if constexpr (std::is_same_v<T, OwnerChanged>) {
                out.u32(m.object);
                out.u16(m.owner);
            } else if constexpr (std::is_same_v<T, Redirect>) {
                out.str8(m.host);
                out.u16(m.port);
                write_ticket(out, m.ticket);
            } else if constexpr (std::is_same_v<T, Match>) {
                write_match(out, m);
            } else if constexpr (std::is_same_v<T, LobbyJoined> || std::is_same_v<T, RoomLeft>) {
                // no fields
            } else {
                static_assert(!sizeof(T), "every server message has an encoder");
            }
        },
        message);
}

// Maps the held alternative to its wire number by name rather than by variant index, so reordering
// the alternatives in ClientMessage does not change the protocol.
std::uint8_t type_of(const ClientMessage& message) {
    return std::visit(
        [](const auto& m) -> std::uint8_t {
            using T = std::decay_t<decltype(m)>;
            // Starts at zero, which is no ClientType value. It never leaves this function, because
            // each branch either assigns a type or fails to compile.
            ClientType type{};
            if constexpr (std::is_same_v<T, Hello>) type = ClientType::Hello;
            else if constexpr (std::is_same_v<T, JoinLobby>) type = ClientType::JoinLobby;
            else if constexpr (std::is_same_v<T, LeaveLobby>) type = ClientType::LeaveLobby;
            else if constexpr (std::is_same_v<T, CreateRoom>) type = ClientType::CreateRoom;
            else if constexpr (std::is_same_v<T, JoinRoom>) type = ClientType::JoinRoom;
            else if constexpr (std::is_same_v<T, JoinOrCreateRoom>) type = ClientType::JoinOrCreateRoom;
            else if constexpr (std::is_same_v<T, LeaveRoom>) type = ClientType::LeaveRoom;
            else if constexpr (std::is_same_v<T, SetNickname>) type = ClientType::SetNickname;
            else if constexpr (std::is_same_v<T, Ping>) type = ClientType::Ping;
            else if constexpr (std::is_same_v<T, LoadScene>) type = ClientType::LoadScene;
            else if constexpr (std::is_same_v<T, InstantiateObject>) type = ClientType::InstantiateObject;
            else if constexpr (std::is_same_v<T, DestroyObject>) type = ClientType::DestroyObject;
            else if constexpr (std::is_same_v<T, TransferOwnership>) type = ClientType::TransferOwnership;
            else if constexpr (std::is_same_v<T, Redeem>) type = ClientType::Redeem;
            else if constexpr (std::is_same_v<T, Match>) type = ClientType::Match;
            else static_assert(!sizeof(T), "every client message has a type");
            return static_cast<std::uint8_t>(type);
        },
        message);
}

// Works like the client overload, using the ServerType numbers. Match yields 0x10 from both.
std::uint8_t type_of(const ServerMessage& message) {
    return std::visit(
        [](const auto& m) -> std::uint8_t {
            using T = std::decay_t<decltype(m)>;
            ServerType type{};
            if constexpr (std::is_same_v<T, Welcome>) type = ServerType::Welcome;
            else if constexpr (std::is_same_v<T, Refused>) type = ServerType::Refused;
            else if constexpr (std::is_same_v<T, LobbyJoined>) type = ServerType::LobbyJoined;
            else if constexpr (std::is_same_v<T, RoomList>) type = ServerType::RoomList;
            else if constexpr (std::is_same_v<T, RoomJoined>) type = ServerType::RoomJoined;
            else if constexpr (std::is_same_v<T, RoomLeft>) type = ServerType::RoomLeft;
            else if constexpr (std::is_same_v<T, PlayerJoined>) type = ServerType::PlayerJoined;
            else if constexpr (std::is_same_v<T, PlayerLeft>) type = ServerType::PlayerLeft;
            else if constexpr (std::is_same_v<T, NicknameChanged>) type = ServerType::NicknameChanged;
            else if constexpr (std::is_same_v<T, SceneLoad>) type = ServerType::SceneLoad;
            else if constexpr (std::is_same_v<T, ObjectCreated>) type = ServerType::ObjectCreated;
            else if constexpr (std::is_same_v<T, ObjectDestroyed>) type = ServerType::ObjectDestroyed;
            else if constexpr (std::is_same_v<T, OwnerChanged>) type = ServerType::OwnerChanged;
            else if constexpr (std::is_same_v<T, Redirect>) type = ServerType::Redirect;
            else if constexpr (std::is_same_v<T, Match>) type = ServerType::Match;
            else static_assert(!sizeof(T), "every server message has a type");
            return static_cast<std::uint8_t>(type);
        },
        message);
}

// Serves both directions: the type of the variant selects the matching type_of and write_fields
// overloads.
template <class Message>
Bytes encode_packet(const Message& message) {
    ByteWriter out;
    out.u8(kProtocolVersion);
    out.u8(type_of(message));
    // Holds the place of bytes 2 and 3, because the field size is known only after the fields are
    // written. These three writes make a header of four bytes, and kHeaderBytes must agree with
    // that.
    out.u16(0);  // length, patched below
    write_fields(out, message);
    auto bytes = out.take();
    // The length counts the bytes after the header, not the whole packet. For 300 bytes of fields
    // (0x012C), byte 2 becomes 0x2C and byte 3 becomes 0x01. A message without fields gets length
    // 0.
    const std::size_t payload = bytes.size() - kHeaderBytes;
    bytes[2] = static_cast<std::uint8_t>(payload & 0xFFu);
    bytes[3] = static_cast<std::uint8_t>((payload >> 8) & 0xFFu);
    return bytes;
}

// ---- decoding ------------------------------------------------------------

struct Header {
    std::uint8_t type = 0;
    std::span<const std::uint8_t> body;
};

// Builds a result whose message stays empty, which makes it test as false. Message appears in no
// parameter, so callers have to name it explicitly.
template <class Message>
Decoded<Message> failure(DecodeProblem problem, std::string detail) {
    Decoded<Message> result;
    result.error = {problem, std::move(detail)};
    return result;
}

// Returns nothing on success and an error otherwise; the header is filled in only on success. The
// type byte is passed on unchecked, because which numbers are valid depends on the direction.
std::optional<DecodeError> read_header(std::span<const std::uint8_t> packet, std::size_t max_bytes, Header& header) {
    // Has to come first: the checks below index bytes 0 to 3, and the subtraction of kHeaderBytes
    // would wrap around on a shorter packet.
    if (packet.size() < kHeaderBytes)
        return DecodeError{DecodeProblem::TooShort,
                           "packet of " + std::to_string(packet.size()) + " bytes has no header"};
    if (packet.size() > max_bytes)
        return DecodeError{DecodeProblem::Oversized, "packet of " + std::to_string(packet.size()) +
                                                         " bytes is over the limit of " + std::to_string(max_bytes)};
    // Checked before the length and type are interpreted, since another protocol version may give
    // those bytes a different meaning. The sender then gets a version error rather than a
    // misleading malformed one.
    if (packet[0] != kProtocolVersion)
        return DecodeError{DecodeProblem::WrongVersion, "protocol version " + std::to_string(packet[0]) +
                                                            ", expected " + std::to_string(kProtocolVersion)};
    const std::size_t length = static_cast<std::size_t>(packet[2]) | (static_cast<std::size_t>(packet[3]) << 8);
    // Must match exactly, in both directions. A 10-byte packet has to state 6: stating 5 or 7 is
    // refused, so one buffer can hold neither a partial packet nor two joined ones.
    if (length != packet.size() - kHeaderBytes)
        return DecodeError{DecodeProblem::LengthMismatch, "header length " + std::to_string(length) + " but " +
                                                              std::to_string(packet.size() - kHeaderBytes) +
                                                              " payload bytes"};
    header.type = packet[1];
    header.body = packet.subspan(kHeaderBytes);
    return std::nullopt;
}

// Returns false on unknown flag bits; the caller passes that on through its ok flag. The player
// limit is stored as read, without a range check. Running out of bytes is not reported here but
// through the reader's own state, which finish examines.
bool read_settings(ByteReader& in, RoomSettings& settings) {
    settings.max_players = in.u8();
    const std::uint8_t flags = in.u8();
    // With both known bits masked out, anything left is an unknown flag: 0x03 leaves 0 and passes,
    // 0x04 leaves 0x04 and fails. The visible and open settings then keep their previous values.
    if ((flags & ~(kVisibleBit | kOpenBit)) != 0) return false;
    settings.visible = (flags & kVisibleBit) != 0;
    settings.open = (flags & kOpenBit) != 0;
    return true;
}

Match read_match(ByteReader& in) {
    Match m;
    m.from = in.u16();
    m.target = in.u16();
    m.object = in.u32();
    m.code = in.u8();
    // Reads what is left of the body, so this has to be the last read. The limit passed in applies
    // to the payload alone, not to the fixed fields before it.
    m.payload = in.rest(kMaxMatchPayloadBytes);
    return m;
}

// Runs a field decoder and turns reader failures and leftovers into errors.
template <class Message, class Read>
Decoded<Message> finish(std::span<const std::uint8_t> body, Read read) {
    // Each decode gets its own reader over the body, so positions start after the packet header.
    // The lambda reports bad values through values_ok, while reads past the end are recorded in
    // the reader.
    ByteReader in(body);
    bool values_ok = true;
    Message message = read(in, values_ok);
    // The order of these checks decides which error is reported. A failed read comes first,
    // because values taken from a cut-off body may also look out of range, and the reader's text
    // names the real cause. Leftover bytes come last, since a decoder that gave up early on a bad
    // value leaves some behind.
    if (!in.ok()) return failure<Message>(DecodeProblem::BadField, in.problem());
    if (!values_ok) return failure<Message>(DecodeProblem::BadField, "a field has a value outside its range");
    if (!in.at_end())
        return failure<Message>(DecodeProblem::TrailingBytes,
                                std::to_string(in.remaining()) + " bytes after the last field");
    Decoded<Message> result;
    result.message = std::move(message);
    return result;
}

}  // namespace

// The argument has to be a variant already when sending a Match: that type belongs to both
// variants, so a bare Match would make the call ambiguous. Types found in one variant convert on
// their own.
Bytes encode(const ClientMessage& message) { return encode_packet(message); }
Bytes encode(const ServerMessage& message) { return encode_packet(message); }

// Tests just the minimum size and the version. The length, the size limit and the type number are
// not checked, so a packet that yields a type here can still fail a full decode.
std::optional<std::uint8_t> peek_type(std::span<const std::uint8_t> packet) {
    if (packet.size() < kHeaderBytes || packet[0] != kProtocolVersion) return std::nullopt;
    return packet[1];
}

Decoded<ClientMessage> decode_client(std::span<const std::uint8_t> packet) {
    Header header;
    // The header error carries no message type, so it is wrapped again as a failed result for this
    // direction. No field is read in that case.
    if (auto error = read_header(packet, kMaxClientPacketBytes, header))
        return failure<ClientMessage>(error->problem, std::move(error->detail));
    using R = ByteReader;
    // ClientType has a fixed one-byte underlying type, so casting any byte is well defined. A
    // number without a case, such as 0x0F, falls out of the switch and is reported as unknown.
    // Each lambda names ClientMessage as its return type so that the plain struct it returns
    // converts to the variant.
    switch (static_cast<ClientType>(header.type)) {
        case ClientType::Hello:
            return finish<ClientMessage>(header.body, [](R& in, bool&) -> ClientMessage {
                return Hello{in.str8(kMaxGameVersionBytes)};
            });
        case ClientType::JoinLobby:
            return finish<ClientMessage>(header.body, [](R&, bool&) -> ClientMessage { return JoinLobby{}; });
        case ClientType::LeaveLobby:
            return finish<ClientMessage>(header.body, [](R&, bool&) -> ClientMessage { return LeaveLobby{}; });
        case ClientType::CreateRoom:
            return finish<ClientMessage>(header.body, [](R& in, bool& ok) -> ClientMessage {
                CreateRoom m;
                m.name = in.str8(kMaxWireStringBytes);
                // The name is read first because the settings follow it on the wire. A false
                // result does not stop the decoder; finish turns it into a BadField error.
                ok = read_settings(in, m.settings);
                return m;
            });
        case ClientType::JoinRoom:
            return finish<ClientMessage>(header.body, [](R& in, bool&) -> ClientMessage {
                return JoinRoom{in.str8(kMaxWireStringBytes)};
            });
        case ClientType::JoinOrCreateRoom:
            return finish<ClientMessage>(header.body, [](R& in, bool& ok) -> ClientMessage {
                JoinOrCreateRoom m;
                m.name = in.str8(kMaxWireStringBytes);
                ok = read_settings(in, m.settings);
                return m;
            });
        case ClientType::LeaveRoom:
            return finish<ClientMessage>(header.body, [](R&, bool&) -> ClientMessage { return LeaveRoom{}; });
        case ClientType::SetNickname:
            return finish<ClientMessage>(header.body, [](R& in, bool&) -> ClientMessage {
                return SetNickname{in.str8(kMaxWireStringBytes)};
            });
        case ClientType::Ping:
            return finish<ClientMessage>(header.body, [](R&, bool&) -> ClientMessage { return Ping{}; });
        case ClientType::LoadScene:
            return finish<ClientMessage>(header.body, [](R& in, bool&) -> ClientMessage {
                return LoadScene{in.str8(kMaxSceneNameBytes)};
            });
        case ClientType::InstantiateObject:
            return finish<ClientMessage>(header.body, [](R& in, bool&) -> ClientMessage {
                InstantiateObject m;
                m.object = in.u32();
                m.template_name = in.str8(kMaxTemplateNameBytes);
                // The data has its own two-byte length, unlike a match payload, and its limit is
                // separate from the packet limit already applied to the whole.
                m.data = in.bytes16(kMaxObjectDataBytes);
                return m;
            });
        case ClientType::DestroyObject:
            return finish<ClientMessage>(header.body,
                                         [](R& in, bool&) -> ClientMessage { return DestroyObject{in.u32()}; });
        case ClientType::TransferOwnership:
            return finish<ClientMessage>(header.body, [](R& in, bool&) -> ClientMessage {
                TransferOwnership m;
                m.object = in.u32();
                m.new_owner = in.u16();
                return m;
            });
        case ClientType::Redeem:
            return finish<ClientMessage>(header.body,
                                         [](R& in, bool&) -> ClientMessage { return Redeem{read_ticket(in)}; });
        case ClientType::Match:
            return finish<ClientMessage>(header.body, [](R& in, bool&) -> ClientMessage { return read_match(in); });
    }
    return failure<ClientMessage>(DecodeProblem::UnknownType,
                                  "unknown client message type " + std::to_string(header.type));
}

Decoded<ServerMessage> decode_server(std::span<const std::uint8_t> packet) {
    Header header;
    if (auto error = read_header(packet, kMaxServerPacketBytes, header))
        return failure<ServerMessage>(error->problem, std::move(error->detail));
    using R = ByteReader;
    // Apart from Match, the numbers here do not overlap with ClientType. A Hello packet (0x01)
    // handed to this function by mistake therefore ends as an unknown type instead of being read
    // as some server message.
    switch (static_cast<ServerType>(header.type)) {
        case ServerType::Welcome:
            return finish<ServerMessage>(header.body, [](R& in, bool&) -> ServerMessage { return Welcome{in.u32()}; });
        case ServerType::Refused:
            return finish<ServerMessage>(header.body, [](R& in, bool& ok) -> ServerMessage {
                Refused m;
                m.operation = static_cast<Operation>(in.u8());
                m.reason = static_cast<RefusalReason>(in.u8());
                m.text = in.str8(kMaxWireStringBytes);
                // The casts above accept any byte, so the values are tested before the message can
                // reach a caller that switches on them. An operation or reason added to the
                // protocol is refused by clients whose is_known does not list it.
                ok = is_known(m.operation) && is_known(m.reason);
                return m;
            });
        case ServerType::LobbyJoined:
            return finish<ServerMessage>(header.body, [](R&, bool&) -> ServerMessage { return LobbyJoined{}; });
        case ServerType::RoomList:
            return finish<ServerMessage>(header.body, [](R& in, bool& ok) -> ServerMessage {
                RoomList m;
                // The smallest entry is an empty name (its length byte), flags, player count and
                // maximum. With 8 bytes left, a count of 2 passes and 3 is refused. Longer names
                // can still exhaust the body later, which the loop handles. A count of 0 with
                // nothing left is a valid empty list.
                const std::size_t count = in.u16();
                // Each entry takes at least 4 bytes: never reserve more than the packet can hold.
                if (count > in.remaining() / 4) {
                    ok = false;
                    return m;
                }
                m.rooms.reserve(count);
                // Stops at the first failed read instead of adding further entries up to the
                // stated count. The partly filled list never reaches the caller, as finish drops
                // it.
                for (std::size_t i = 0; i < count && in.ok(); ++i) {
                    RoomEntry room;
                    room.name = in.str8(kMaxWireStringBytes);
                    const std::uint8_t flags = in.u8();
                    // Only ever clears ok, so a valid entry later in the list cannot hide a bad
                    // one. Reading goes on, which lets a cut-off body still be reported as such.
                    if ((flags & ~(kVisibleBit | kOpenBit)) != 0) ok = false;
                    room.visible = (flags & kVisibleBit) != 0;
                    room.open = (flags & kOpenBit) != 0;
                    room.player_count = in.u8();
                    room.max_players = in.u8();
                    m.rooms.push_back(std::move(room));
                }
                return m;
            });
        case ServerType::RoomJoined:
            return finish<ServerMessage>(header.body, [](R& in, bool& ok) -> ServerMessage {
                RoomJoined m;
                m.name = in.str8(kMaxWireStringBytes);
                const std::uint8_t created = in.u8();
                // Accepts just 0 and 1, so a value such as 2 is an error rather than being taken
                // as true.
                ok = created <= 1;
                m.created = created == 1;
                m.local_actor = in.u16();
                m.master_actor = in.u16();
                // Clears ok instead of assigning the result to it, because a plain assignment
                // would overwrite a failure already found in the created byte.
                if (!read_settings(in, m.settings)) ok = false;
                m.scene = in.str8(kMaxSceneNameBytes);
                // One byte limits the count to 255, so the loop runs without the size test the
                // room list needs. It too ends at the first failed read.
                const std::size_t count = in.u8();
                for (std::size_t i = 0; i < count && in.ok(); ++i) {
                    PlayerEntry player;
                    player.actor = in.u16();
                    player.nickname = in.str8(kMaxWireStringBytes);
                    m.players.push_back(std::move(player));
                }
                return m;
            });
        case ServerType::RoomLeft:
            return finish<ServerMessage>(header.body, [](R&, bool&) -> ServerMessage { return RoomLeft{}; });
        case ServerType::PlayerJoined:
            return finish<ServerMessage>(header.body, [](R& in, bool&) -> ServerMessage {
                PlayerJoined m;
                m.player.actor = in.u16();
                m.player.nickname = in.str8(kMaxWireStringBytes);
                return m;
            });
        case ServerType::PlayerLeft:
            return finish<ServerMessage>(header.body, [](R& in, bool&) -> ServerMessage {
                PlayerLeft m;
                m.actor = in.u16();
                m.master_actor = in.u16();
                return m;
            });
        case ServerType::NicknameChanged:
            return finish<ServerMessage>(header.body, [](R& in, bool&) -> ServerMessage {
                NicknameChanged m;
                m.actor = in.u16();
                m.nickname = in.str8(kMaxWireStringBytes);
                return m;
            });
        case ServerType::SceneLoad:
            return finish<ServerMessage>(header.body, [](R& in, bool&) -> ServerMessage {
                SceneLoad m;
                m.from = in.u16();
                m.scene = in.str8(kMaxSceneNameBytes);
                return m;
            });
        case ServerType::ObjectCreated:
            return finish<ServerMessage>(header.body, [](R& in, bool&) -> ServerMessage {
                ObjectCreated m;
                m.object = in.u32();
                m.owner = in.u16();
                m.template_name = in.str8(kMaxTemplateNameBytes);
                m.data = in.bytes16(kMaxObjectDataBytes);
                return m;
            });
        case ServerType::ObjectDestroyed:
            return finish<ServerMessage>(header.body,
                                         [](R& in, bool&) -> ServerMessage { return ObjectDestroyed{in.u32()}; });
        case ServerType::OwnerChanged:
            return finish<ServerMessage>(header.body, [](R& in, bool&) -> ServerMessage {
                OwnerChanged m;
                m.object = in.u32();
                m.owner = in.u16();
                return m;
            });
        case ServerType::Redirect:
            return finish<ServerMessage>(header.body, [](R& in, bool& ok) -> ServerMessage {
                Redirect m;
                m.host = in.str8(kMaxWireStringBytes);
                m.port = in.u16();
                m.ticket = read_ticket(in);
                // A redirect needs somewhere to connect to, so an empty host or port 0 is refused.
                // The ticket is left out of the test because 0 is a valid value for it.
                ok = !m.host.empty() && m.port != 0;
                return m;
            });
        case ServerType::Match:
            return finish<ServerMessage>(header.body, [](R& in, bool&) -> ServerMessage { return read_match(in); });
    }
    return failure<ServerMessage>(DecodeProblem::UnknownType,
                                  "unknown server message type " + std::to_string(header.type));
}

// Version, size and type problems keep reasons of their own; the four structural ones share
// MalformedPacket. The final return covers a value outside the enumerators. Without a default
// label, compilers can warn when a new problem has no case.
DisconnectReason disconnect_reason_for(DecodeProblem problem) {
    switch (problem) {
        case DecodeProblem::WrongVersion: return DisconnectReason::ProtocolVersionMismatch;
        case DecodeProblem::Oversized: return DisconnectReason::OversizedPacket;
        case DecodeProblem::UnknownType: return DisconnectReason::UnknownMessage;
        case DecodeProblem::TooShort:
        case DecodeProblem::LengthMismatch:
        case DecodeProblem::BadField:
        case DecodeProblem::TrailingBytes: return DisconnectReason::MalformedPacket;
    }
    return DisconnectReason::MalformedPacket;
}

// The views point at string literals, which live as long as the program, so callers may keep them.
// These are fixed labels; the sizes and numbers of a particular failure are in the error's detail.
std::string_view to_text(DecodeProblem problem) {
    switch (problem) {
        case DecodeProblem::TooShort: return "too short";
        case DecodeProblem::WrongVersion: return "wrong protocol version";
        case DecodeProblem::Oversized: return "oversized";
        case DecodeProblem::LengthMismatch: return "length mismatch";
        case DecodeProblem::UnknownType: return "unknown type";
        case DecodeProblem::BadField: return "bad field";
        case DecodeProblem::TrailingBytes: return "trailing bytes";
    }
    return "unknown problem";
}

}  // namespace korvalin::net::wire
