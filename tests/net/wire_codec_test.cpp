// Encoding and decoding of every message, and the decoder's answer to
// packets that are cut short, too long, mislabelled or padded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/wire/codec.h"
#include "platform/net/wire/protocol_constants.h"

namespace korvalin::net::wire {
namespace {

// Checks the wire codec from both ends: sample messages must come back equal after encoding and
// decoding, and hand-built packets must be refused with the right problem. The two sample lists
// feed the round-trip tests, and the client list also feeds the truncation test. The refusal tests
// bypass the encoder and build raw bytes through packet(), which fills in a matching header, so a
// case is wrong only in the place it alters. A refusal is then judged by its DecodeProblem, and
// for client packets also by the disconnect reason it maps to.
std::vector<ClientMessage> every_client_message() {
    return {Hello{"0.1"},
            JoinLobby{},
            LeaveLobby{},
            CreateRoom{"Arena", {2, true, true}},
            JoinRoom{"Burg über dem Fluss"},
            JoinOrCreateRoom{"hidden", {2, false, false}},
            LeaveRoom{},
            SetNickname{"Kara"},
            Ping{},
            LoadScene{"Game"},
            InstantiateObject{first_object_id_of(2) + 7, "Tower", {1, 2, 3}},
            DestroyObject{first_object_id_of(1) + 1},
            TransferOwnership{5, 2},
            Redeem{0xFEDCBA9876543210ull},
            Match{1, 0, 5, 42, {9, 8, 7, 6}}};
}

// The two rooms carry different flags and player counts, so mixed-up entries would show. The
// second player's empty name and the Match's empty payload send zero-length fields through the
// round trip too.
std::vector<ServerMessage> every_server_message() {
    return {Welcome{77},
            Refused{Operation::JoinRoom, RefusalReason::RoomFull, "room 'x' is full"},
            LobbyJoined{},
            RoomList{{{"a", true, true, 1, 2}, {"b", false, false, 2, 2}}},
            RoomJoined{"Arena", true, 1, 1, {2, true, true}, "Game", {{1, "Kara"}, {2, ""}}},
            RoomLeft{},
            PlayerJoined{{2, "Ole"}},
            PlayerLeft{2, 1},
            NicknameChanged{1, "Kara"},
            SceneLoad{1, "Game"},
            ObjectCreated{first_object_id_of(1) + 1, 1, "Tower", {4, 5}},
            ObjectDestroyed{first_object_id_of(1) + 1},
            OwnerChanged{5, 2},
            Redirect{"127.0.0.1", 47411, 0x0123456789ABCDEFull},
            Match{2, 1, 0, 3, {}}};
}

TEST(WireCodec, EveryClientMessageSurvivesTheRoundTrip) {
    for (const auto& message : every_client_message()) {
        const auto bytes = encode(message);
        // This has to stop the test on failure, because the next line reads the first byte.
        ASSERT_GE(bytes.size(), kHeaderBytes);
        EXPECT_EQ(bytes[0], kProtocolVersion);
        auto decoded = decode_client(bytes);
        ASSERT_TRUE(decoded) << "index " << message.index() << ": " << decoded.error.detail;
        // The comparison covers which message type came back as well as its fields, so a packet
        // decoded as a different message fails even if that message has no fields.
        EXPECT_EQ(*decoded.message, message) << "index " << message.index();
    }
}

TEST(WireCodec, EveryServerMessageSurvivesTheRoundTrip) {
    for (const auto& message : every_server_message()) {
        const auto bytes = encode(message);
        auto decoded = decode_server(bytes);
        ASSERT_TRUE(decoded) << "index " << message.index() << ": " << decoded.error.detail;
        EXPECT_EQ(*decoded.message, message) << "index " << message.index();
    }
}

TEST(WireCodec, MatchMessagesHaveOneLayoutBothWays) {
    // The server forwards a client's match packet unchanged.
    const Match m{3, 0, 17, 9, {1, 2, 3}};
    // Whole packets are compared, header included. A type byte or field order that depended on the
    // direction would break the forwarding.
    EXPECT_EQ(encode(ClientMessage{m}), encode(ServerMessage{m}));
}

TEST(WireCodec, EveryCutOfAValidPacketIsRefused) {
    for (const auto& message : every_client_message()) {
        const auto bytes = encode(message);
        // The uncut length is left out because that packet is valid. Cuts below four bytes leave
        // an incomplete header; longer ones leave a body shorter than the length the header still
        // announces.
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            std::vector<std::uint8_t> shorter(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            EXPECT_FALSE(decode_client(shorter)) << "index " << message.index() << " cut at " << cut;
        }
    }
}

// Builds a packet by hand: version, type, body length with the low byte first, then the body. The
// length leaves out the four header bytes, so a 300-byte body gives 0x2C, 0x01. The body must stay
// below 65536 bytes or its length no longer fits the two bytes.
std::vector<std::uint8_t> packet(std::uint8_t type, std::vector<std::uint8_t> body,
                                 std::uint8_t version = kProtocolVersion) {
    // The header must be filled before the insert below, which makes body four bytes longer and
    // would falsify the length.
    const std::uint8_t header[] = {version, type, static_cast<std::uint8_t>(body.size() & 0xFF),
                                   static_cast<std::uint8_t>(body.size() >> 8)};
    body.insert(body.begin(), std::begin(header), std::end(header));
    return body;
}

TEST(WireCodec, MalformedClientPacketsNameTheirProblem) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        DecodeProblem problem;
        DisconnectReason reason;
    };
    // The body is a length-prefixed "0.1", four bytes in all. Overwriting the low length byte
    // makes the header claim nine while everything else stays valid.
    auto length_lies = packet(0x01, {3, '0', '.', '1'});
    length_lies[2] = 9;
    // Each case breaks one rule. The version text has length byte 33 followed by all 33
    // characters, so it fails on its limit and not on the packet's end. The object data announces
    // 0x012C, 300 bytes, with two present. In "bytes after the fields" the header counts the extra
    // byte correctly, which makes it TrailingBytes and not LengthMismatch. The oversized body
    // alone fills the client limit, so the header takes the packet four bytes over.
    std::vector<Case> cases{
        {"empty", {}, DecodeProblem::TooShort, DisconnectReason::MalformedPacket},
        {"three bytes", {1, 1, 0}, DecodeProblem::TooShort, DisconnectReason::MalformedPacket},
        {"other version", packet(0x02, {}, 9), DecodeProblem::WrongVersion, DisconnectReason::ProtocolVersionMismatch},
        {"length lies", length_lies, DecodeProblem::LengthMismatch, DisconnectReason::MalformedPacket},
        {"unknown type", packet(0x3F, {}), DecodeProblem::UnknownType, DisconnectReason::UnknownMessage},
        {"server type from client", packet(0x41, {0, 0, 0, 0}), DecodeProblem::UnknownType,
         DisconnectReason::UnknownMessage},
        {"text past the end", packet(0x05, {10, 'a'}), DecodeProblem::BadField, DisconnectReason::MalformedPacket},
        {"version text over its limit", packet(0x01, std::vector<std::uint8_t>(34, 33)), DecodeProblem::BadField,
         DisconnectReason::MalformedPacket},
        {"unknown room flag", packet(0x04, {1, 'a', 2, 0x04}), DecodeProblem::BadField,
         DisconnectReason::MalformedPacket},
        {"bytes after the fields", packet(0x02, {0}), DecodeProblem::TrailingBytes, DisconnectReason::MalformedPacket},
        {"header length short of the packet",
         {1, 0x09, 0, 0, 0},
         DecodeProblem::LengthMismatch,
         DisconnectReason::MalformedPacket},
        {"header length past the end",
         {1, 0x08, 0xFF, 0xFF, 2, 'a', 'b'},
         DecodeProblem::LengthMismatch,
         DisconnectReason::MalformedPacket},
        {"object data past the end", packet(0x0B, {1, 0, 0x10, 0, 1, 'T', 0x2C, 0x01, 9, 9}), DecodeProblem::BadField,
         DisconnectReason::MalformedPacket},
        {"template name past the end", packet(0x0B, {1, 0, 0x10, 0, 40, 'T'}), DecodeProblem::BadField,
         DisconnectReason::MalformedPacket},
        {"object data over its limit", packet(0x0B, {1, 0, 0x10, 0, 1, 'T', 0x01, 0x03}), DecodeProblem::BadField,
         DisconnectReason::MalformedPacket},
        {"oversized", packet(0x10, std::vector<std::uint8_t>(kMaxClientPacketBytes, 0)), DecodeProblem::Oversized,
         DisconnectReason::OversizedPacket},
    };
    for (const auto& c : cases) {
        auto decoded = decode_client(c.bytes);
        ASSERT_FALSE(decoded) << c.what;
        EXPECT_EQ(decoded.error.problem, c.problem) << c.what << ": " << decoded.error.detail;
        // Several problems share MalformedPacket, so the problem and the reason are checked
        // separately.
        EXPECT_EQ(disconnect_reason_for(decoded.error.problem), c.reason) << c.what;
        EXPECT_FALSE(decoded.error.detail.empty()) << c.what;
    }
}

// A payload of exactly the limit passes and one more byte is refused. The expected problem is
// BadField, not Oversized: the field has its own bound, and the encoder does not enforce it.
TEST(WireCodec, MatchPayloadIsBoundedEvenInsideThePacketLimit) {
    Match m{1, 0, 0, 1, std::vector<std::uint8_t>(kMaxMatchPayloadBytes, 7)};
    EXPECT_TRUE(decode_client(encode(ClientMessage{m})));
    m.payload.push_back(7);
    auto decoded = decode_client(encode(ClientMessage{m}));
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error.problem, DecodeProblem::BadField);
}

// The count is stored low byte first: 0x60 + 0xEA * 256 = 96 + 59904 = 60000.
TEST(WireCodec, RoomListCountCannotPromiseMoreThanThePacketHolds) {
    // 60000 rooms announced in a 2-byte body: refused before any allocation.
    auto decoded = decode_server(packet(0x44, {0x60, 0xEA}));
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error.problem, DecodeProblem::BadField);
}

TEST(WireCodec, ServerCountsAndLengthsPastTheEndAreRefused) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // The header lengths are right here, so the decoder gets as far as the inner counts. The
    // player case, for example, announces 200 players with three bytes left, and the object case
    // 0x01FF, 511 data bytes, with none.
    const Case cases[] = {
        {"room list count past the end", packet(0x44, {3, 0, 1, 'a', 1, 1, 2})},
        {"room name past the end", packet(0x44, {1, 0, 60, 'a', 1, 1, 2})},
        {"player count past the end", packet(0x45, {1, 'a', 1, 1, 0, 1, 0, 2, 3, 0, 200, 1, 0, 0})},
        {"object data past the end", packet(0x4B, {1, 0, 0x10, 0, 1, 0, 1, 'T', 0xFF, 0x01})},
        {"refusal text past the end", packet(0x42, {3, 4, 90, 'x'})},
    };
    for (const auto& c : cases) {
        auto decoded = decode_server(c.bytes);
        ASSERT_FALSE(decoded) << c.what;
        EXPECT_EQ(decoded.error.problem, DecodeProblem::BadField) << c.what << ": " << decoded.error.detail;
    }
}

TEST(WireCodec, RefusalWithUnknownReasonIsMalformed) {
    // The final 0 is an empty text, so all fields fit and only the reason value 200 can cause the
    // refusal.
    auto decoded = decode_server(packet(0x42, {3, 200, 0}));
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error.problem, DecodeProblem::BadField);
}

}  // namespace
}  // namespace korvalin::net::wire
