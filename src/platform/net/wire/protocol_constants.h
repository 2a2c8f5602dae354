#pragma once
// Fixed numbers of the room service's wire protocol, shared by the client
// layer and the server. Changing any of them means a new protocol version.
#include <cstddef>
#include <cstdint>

namespace korvalin::net {

// First byte of every packet; a peer speaking another version is turned away.
inline constexpr std::uint8_t kProtocolVersion = 1;

inline constexpr std::uint16_t kDefaultPort = 47410;
// The WebSocket door's port by convention (korvalin-server opens one only
// with --ws-port): where the browser game looks unless told otherwise.
inline constexpr std::uint16_t kDefaultWebSocketPort = 47411;

// ENet channels: control messages and reliable match messages share channel 0
// so their order is kept; unreliable match messages travel on channel 1.
inline constexpr std::uint8_t kReliableChannel = 0;
inline constexpr std::uint8_t kUnreliableChannel = 1;
inline constexpr std::size_t kChannelCount = 2;

// Header: version (1), message type (1), payload length (2, little endian).
inline constexpr std::size_t kHeaderBytes = 4;

// Client packets are small; anything larger is hostile or broken.
inline constexpr std::size_t kMaxMatchPayloadBytes = 1024;
inline constexpr std::size_t kMaxClientPacketBytes = 1280;
// Server packets may carry a room list, bounded by the 16-bit length field.
inline constexpr std::size_t kMaxServerPacketBytes = kHeaderBytes + 0xFFFF;

inline constexpr std::size_t kMaxRoomNameChars = 32;
inline constexpr std::size_t kMaxNicknameChars = 24;
inline constexpr std::size_t kMaxGameVersionBytes = 32;
inline constexpr std::size_t kMaxSceneNameBytes = 64;
inline constexpr std::size_t kMaxTemplateNameBytes = 64;
inline constexpr std::size_t kMaxObjectDataBytes = 512;
inline constexpr std::size_t kMaxReasonTextBytes = 160;
// A string on the wire is prefixed by one length byte.
inline constexpr std::size_t kMaxWireStringBytes = 255;

inline constexpr int kMaxPlayersPerRoom = 16;
// The room list sent to lobby members holds at most this many rooms, in order
// of creation; a phone shows a short scrolling list.
inline constexpr std::size_t kMaxListedRooms = 200;

// Actor numbers start at 1 in each room and are never reused inside it.
inline constexpr int kMaxActorNumber = 4095;

// Object ids: below kSceneObjectIdLimit are the objects placed in a scene;
// an actor's own objects live in [actor << 20, (actor + 1) << 20).
inline constexpr std::uint32_t kActorObjectShift = 20;
inline constexpr std::uint32_t kSceneObjectIdLimit = 1u << kActorObjectShift;

constexpr int actor_of_object_range(std::uint32_t object_id) {
    return static_cast<int>(object_id >> kActorObjectShift);
}
constexpr std::uint32_t first_object_id_of(int actor) { return static_cast<std::uint32_t>(actor) << kActorObjectShift; }

}  // namespace korvalin::net
