// The replay file: what is written reads back the same, and a damaged or
// hostile file is refused with a message, never played.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

#include "platform/net/wire/codec.h"
#include "platform/net/wire/protocol_constants.h"
#include "replay/replay_file.h"
#include "support/scratch_saves.h"
#include "support/temp_folder.h"

namespace korvalin {
namespace {

using replay::Replay;
using Bytes = std::vector<std::uint8_t>;

// Checks that a replay survives the trip through encode and decode unchanged, and that decode
// refuses a broken file with a ReplayError whose text names the trouble. Two known replays, one of
// a level and one of a match, are the start for the cases: helpers either change a field before
// encoding or change bytes afterwards. Changed bytes get a new checksum, so that decode reaches
// the check meant by the case instead of stopping at the checksum. The byte helpers rely on
// hand-counted offsets into the format, which the two read-back tests check against known counts.
// A change to the file layout must be followed in those offsets.
const std::string& version() { return replay::this_game_version(); }

// Builds a valid replay whose parts depend on each other: many refusal cases change one value here
// and expect the rest to stay valid. The frames, the input frames, the check period and the number
// of hashes have to be changed together.
Replay sample() {
    Replay r;
    r.game_version = version();
    r.level = 7;
    r.seed = 0x0123456789abcdefull;
    r.clock = {2026, 12, 24, 21, 30, 5};
    r.game_time = 12.5;
    r.real_time = 13.25;
    r.start_frame = 800;
    r.time_scale = 1;
    r.physics_pending = 0.004f;
    r.ids.slots = 10;
    // Slot and generation pairs. With 10 slots the valid indices are 0 to 9, so 9 is the highest
    // that may be free, and each slot may be listed once.
    r.ids.free = {{3, 2}, {9, 1}};
    // One value of each stored type; the fields for the other types stay at their defaults. "Coin"
    // comes first, and the unknown-type case counts on its four letters to find the type byte.
    r.saved = {{"Coin", StoredType::Int, 250, 0, false, ""},
               {"Volume", StoredType::Float, 0, 0.5f, false, ""},
               {"Tutorial", StoredType::Bool, 0, 0, true, ""},
               {"Name", StoredType::Text, 0, 0, false, "Mira"}};
    // Runs of a frame count and a length in seconds: 40 + 5 = 45 frames, numbered 0 to 44.
    r.frames = {{40, 1.0f / 60}, {5, 0.02f}};
    RoutedInput down;
    down.kind = RoutedInput::Kind::Down;
    down.point = {-360, -250};
    RoutedInput view;
    view.kind = RoutedInput::Kind::View;
    view.view.centre = {0, 1};
    view.view.half_height = 12;
    RoutedInput text;
    text.kind = RoutedInput::Kind::Text;
    // A letter outside ASCII, so the text is not simply one byte for each letter.
    text.text = "Zoë";
    RoutedInput wheel;
    wheel.kind = RoutedInput::Kind::Wheel;
    wheel.point = {10, 20};
    wheel.notches = -2;
    RoutedInput back;
    back.kind = RoutedInput::Kind::Back;
    // Frames must not go backwards, but two inputs may share one, as the two at 3 do. The last
    // stands on 44, the final frame; 45 would already be past the end.
    r.inputs = {{3, view}, {3, down}, {10, text}, {11, wheel}, {44, back}};
    r.hash_period = 15;
    // 45 frames with a check every 15 make exactly three hashes; decode refuses another count.
    r.hashes = {1, 2, 3};
    r.result = replay::Result::Won;
    r.stars = 2;
    return r;
}

// A server packet carrying a match message from the opponent (actor 2).
Bytes match_packet(std::uint8_t code, Bytes payload) {
    net::wire::Match m;
    m.from = 2;
    // A network object's number holds its actor above the low 20 bits and a serial below them:
    // actor 2 with serial 1 gives 2097153.
    m.object = (2u << 20) + 1;
    m.code = code;
    m.payload = std::move(payload);
    // Goes through the wire codec as a server message, because decode refuses a recorded packet
    // that the room service could not have sent.
    return net::wire::encode(net::wire::ServerMessage{m});
}

// Wraps raw packet bytes without looking at them, so a case can also put a broken packet into a
// replay.
net::SessionEvent packet_event(Bytes packet, net::Delivery delivery = net::Delivery::Reliable) {
    net::SessionEvent e;
    e.kind = net::SessionEvent::Kind::Packet;
    e.delivery = delivery;
    e.packet = std::move(packet);
    return e;
}

// The same frames and inputs, as a match seen by the room's first player.
Replay match_sample() {
    Replay r = sample();
    r.kind = replay::ReplayKind::Match;
    // A match may not carry stars, and NoWinner is a result that only a match may have; the
    // sample's level values would not do here.
    r.level = 0;
    r.stars = 0;
    r.result = replay::Result::NoWinner;
    net::SessionSnapshot& room = r.match.room;
    room.state = net::ClientState::InRoom;
    room.state_before_join = net::ClientState::InLobby;
    room.room_name = "duel";
    room.players = {{1, "Mira"}, {2, "Bo"}};
    room.master_actor = 1;
    room.local_actor = 1;
    room.room_scene = "Game";
    room.nickname = "Mira";
    // Listed by rising number, which decode demands; the same object twice breaks that order.
    room.objects = {{(1u << 20) + 1, 1, true}, {(2u << 20) + 1, 2, true}};
    // The local actor 1 already owns serial 1, so the next free one is 2.
    room.next_object_serial = 2;
    net::SessionEvent lost;
    lost.kind = net::SessionEvent::Kind::Lost;
    lost.reason = net::DisconnectReason::ConnectionTimedOut;
    // Covers both deliveries, a packet with an empty payload and an event without any packet. The
    // frames 2, 2 and 30 rise or stay equal and lie below 45.
    r.match.messages = {{2, packet_event(match_packet(5, {1, 0, 0, 0, 1, 1, 1, 3}))},
                        {2, packet_event(match_packet(1, {}), net::Delivery::Unreliable)},
                        {30, lost}};
    return r;
}

// Where the count of match messages stands: the events are followed by the
// state checks, the result, the stars and the checksum.
std::size_t message_count_at(const Replay& r, std::size_t file_size) {
    // The place is found from the back of the file, since what follows the count is easier to add
    // up than the room and the inputs ahead of it.
    std::size_t events = 0;
    // A packet event takes its frame (4), kind (1), delivery (1), length (4) and the packet's own
    // bytes; a lost connection takes frame, kind and a 4-byte reason, so 9 bytes.
    for (const replay::TimedMessage& m : r.match.messages)
        events += m.event.kind == net::SessionEvent::Kind::Packet ? 4 + 1 + 1 + 4 + m.event.packet.size() : 4 + 1 + 4;
    // With three hashes the tail is 2 + 4 + 12 + 1 + 1 + 4 = 24 bytes. The last 4 taken off step
    // back over the count itself, so the result points at its first byte.
    return file_size - (2 + 4 + 4 * r.hashes.size() + 1 + 1 + 4) - events - 4;
}

// Puts a fresh checksum on bytes changed after encoding.
void reseal(Bytes& bytes) {
    // Leaves out the old checksum, which must not be part of its own sum. The bytes must therefore
    // number at least four.
    Bytes body(bytes.begin(), bytes.end() - 4);
    // The checksum is the file's last four bytes: encode a body-length copy
    // by hand (CRC-32, zlib's polynomial).
    std::uint32_t crc = 0xFFFFFFFFu;
    // Works bit by bit without a table: 0u - (crc & 1u) is all ones when the low bit is set and
    // zero otherwise, so the polynomial is mixed in only for a set bit.
    for (const std::uint8_t b : body) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    // Stored lowest byte first, over the old checksum, so the length of the file stays the same.
    for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

// Overwrites four bytes in place, lowest first: 4000 is 0x0FA0 and becomes A0 0F 00 00. The caller
// must make sure that at + 4 lies within the bytes, and must reseal afterwards.
void put_u32(Bytes& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t get_u32(const Bytes& bytes, std::size_t at) {
    std::uint32_t v = 0;
    // The cast comes before the shift because a byte would otherwise be widened to a signed int,
    // which a high byte of 0x80 or more does not fit after a shift by 24.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(bytes[at + i]) << (8 * i);
    return v;
}

// Where the count of saved values stands in `sample()`'s file.
std::size_t saved_count_at(const Replay& r) {
    // The free slots of the sample are small numbers: one byte each for index and generation.
    return 8 + 2 + 2 + r.game_version.size() + 1 + 1 + 2 + 8 + 2 + 5 + 8 + 8 + 8 + 4 + 4 + 4 + 4 +
           2 * r.ids.free.size();
}

// Compares field by field, so a failure names the value that was lost. A new field in the format
// needs its own line here.
TEST(ReplayFile, WhatIsWrittenReadsBackTheSame) {
    const Replay r = sample();
    const Bytes bytes = replay::encode(r);
    const Replay back = replay::decode(bytes, version());
    EXPECT_EQ(back.game_version, r.game_version);
    EXPECT_EQ(back.level, r.level);
    EXPECT_EQ(back.seed, r.seed);
    EXPECT_EQ(back.clock.year, 2026);
    EXPECT_EQ(back.clock.minute, 30);
    EXPECT_EQ(back.clock.second, 5);
    EXPECT_EQ(back.game_time, r.game_time);
    EXPECT_EQ(back.real_time, r.real_time);
    EXPECT_EQ(back.start_frame, r.start_frame);
    EXPECT_EQ(back.physics_pending, r.physics_pending);
    EXPECT_EQ(back.ids.slots, r.ids.slots);
    EXPECT_EQ(back.ids.free, r.ids.free);
    EXPECT_EQ(back.saved, r.saved);
    EXPECT_EQ(back.frames, r.frames);
    // Has to stop the test on a mismatch, as the loop below uses the same index in both lists.
    ASSERT_EQ(back.inputs.size(), r.inputs.size());
    for (std::size_t i = 0; i < r.inputs.size(); ++i) {
        EXPECT_EQ(back.inputs[i].frame, r.inputs[i].frame);
        EXPECT_EQ(back.inputs[i].input.kind, r.inputs[i].input.kind);
        EXPECT_EQ(back.inputs[i].input.point.x, r.inputs[i].input.point.x);
        EXPECT_EQ(back.inputs[i].input.point.y, r.inputs[i].input.point.y);
        EXPECT_EQ(back.inputs[i].input.notches, r.inputs[i].input.notches);
        EXPECT_EQ(back.inputs[i].input.text, r.inputs[i].input.text);
        EXPECT_EQ(back.inputs[i].input.view.half_height, r.inputs[i].input.view.half_height);
    }
    EXPECT_EQ(back.hashes, r.hashes);
    EXPECT_EQ(back.result, r.result);
    EXPECT_EQ(back.stars, r.stars);
    // Guards the offset that the patched cases write to: the sample holds four saved values, so
    // another number here means the layout has moved and those cases would change the wrong bytes.
    EXPECT_EQ(get_u32(bytes, saved_count_at(r)), 4u) << "the test's offset of the saved values is off";
}

// Covers what only a match carries, the room as it stood and the events that arrived, on top of
// the shared frames and inputs.
TEST(ReplayFile, AMatchReadsBackTheSame) {
    const Replay r = match_sample();
    const Bytes bytes = replay::encode(r);
    const Replay back = replay::decode(bytes, version());
    EXPECT_EQ(back.kind, replay::ReplayKind::Match);
    EXPECT_EQ(back.result, replay::Result::NoWinner);
    EXPECT_EQ(back.saved, r.saved);
    EXPECT_EQ(back.frames, r.frames);
    EXPECT_EQ(back.inputs.size(), r.inputs.size());
    const net::SessionSnapshot& room = back.match.room;
    EXPECT_EQ(room.state, net::ClientState::InRoom);
    EXPECT_EQ(room.state_before_join, net::ClientState::InLobby);
    EXPECT_EQ(room.room_name, "duel");
    EXPECT_EQ(room.players, r.match.room.players);
    EXPECT_EQ(room.local_actor, 1);
    EXPECT_EQ(room.room_scene, "Game");
    EXPECT_EQ(room.nickname, "Mira");
    EXPECT_EQ(room.objects, r.match.room.objects);
    EXPECT_EQ(room.next_object_serial, 2u);
    ASSERT_EQ(back.match.messages.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.match.messages[i].frame, r.match.messages[i].frame);
        EXPECT_EQ(back.match.messages[i].event.kind, r.match.messages[i].event.kind);
        EXPECT_EQ(back.match.messages[i].event.delivery, r.match.messages[i].event.delivery);
        EXPECT_EQ(back.match.messages[i].event.packet, r.match.messages[i].event.packet);
        EXPECT_EQ(back.match.messages[i].event.reason, r.match.messages[i].event.reason);
    }
    // The same guard for the offset of the events: the sample match has three.
    EXPECT_EQ(get_u32(bytes, message_count_at(r, bytes.size())), 3u) << "the test's offset of the events is off";
}

// A file of the first format (levels only, no kind) is read as the level it is.
TEST(ReplayFile, AFileOfTheFirstFormatIsStillRead) {
    const Replay r = sample();
    Bytes bytes = replay::encode(r);
    // The kind follows the magic (8), the format number (2), the length of the version (2) and the
    // version text.
    const std::size_t kind_at = 8 + 2 + 2 + r.game_version.size();
    ASSERT_EQ(bytes[kind_at], 0) << "a level's kind";
    // Makes an old file out of a new one: without the kind byte and with format 1, the rest of a
    // level's bytes is the same in both formats.
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(kind_at));
    bytes[8] = 1;
    // Needed after both changes, or the checksum would refuse the file before its format mattered.
    reseal(bytes);
    const Replay back = replay::decode(bytes, version());
    EXPECT_EQ(back.kind, replay::ReplayKind::Level);
    EXPECT_EQ(back.level, 7);
    EXPECT_EQ(back.saved, r.saved);
    EXPECT_EQ(back.hashes, r.hashes);
    EXPECT_EQ(back.stars, 2);
}

// One refusal case. The file is a function, so its bytes are built when its test runs, and the
// name becomes part of the test's name.
struct Hostile {
    std::string name;
    std::function<Bytes()> file;
    std::string message;  // a part of the refusal
};

// For values the format can hold but decode must refuse. encode adds a fitting checksum itself, so
// no reseal is needed.
Bytes encoded(const std::function<void(Replay&)>& change) {
    Replay r = sample();
    change(r);
    return replay::encode(r);
}

// For damage that no Replay value can express, such as a false count or an extra byte. The change
// may alter the length, as the checksum is put on the last four bytes afterwards.
Bytes patched(const std::function<void(Bytes&)>& change) {
    Bytes bytes = replay::encode(sample());
    change(bytes);
    reseal(bytes);
    return bytes;
}

// Like encoded, but starts from the match, for rules on the room, the events and a match's result.
Bytes encoded_match(const std::function<void(Replay&)>& change) {
    Replay r = match_sample();
    change(r);
    return replay::encode(r);
}

// Changes a match's bytes at the count of its events (given the place).
Bytes patched_match(const std::function<void(Bytes&, std::size_t)>& change) {
    // The offset is worked out from the unchanged replay and its file, so it holds only for the
    // bytes as they are before the change.
    const Replay r = match_sample();
    Bytes bytes = replay::encode(r);
    change(bytes, message_count_at(r, bytes.size()));
    reseal(bytes);
    return bytes;
}

// Each comparison with NaN is false, so a range check that only asks whether a value is too small
// or too large lets it through. The NaN cases hold decode to a check that does not.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

class HostileReplay : public ::testing::TestWithParam<Hostile> {};

// Passes only if a ReplayError is thrown and its text contains the expected part, so a file
// refused for a different reason still fails. Another type of exception is not caught here and
// fails the test as well.
TEST_P(HostileReplay, IsRefusedWithAMessage) {
    const Hostile& h = GetParam();
    try {
        replay::decode(h.file(), version());
        FAIL() << "the file was read";
    } catch (const replay::ReplayError& e) {
        EXPECT_NE(std::string(e.what()).find(h.message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileReplay,
    ::testing::Values(
        Hostile{"Empty", [] { return Bytes{}; }, "not a Korvalin replay"},
        Hostile{"WrongMagic", [] { return patched([](Bytes& b) { b[0] = 'X'; }); }, "not a Korvalin replay"},
        Hostile{"OtherFormat", [] { return patched([](Bytes& b) { b[8] = 3; }); }, "replay format 3"},
        Hostile{"OtherGameVersion", [] { return encoded([](Replay& r) { r.game_version = "9.9"; }); },
                "version \"9.9\""},
        Hostile{"DamagedByte",
                [] {
                    Bytes b = replay::encode(sample());
                    // Flips a single bit and leaves the checksum as it was, which is the one thing
                    // this case is about.
                    b[b.size() / 2] ^= 0x40;
                    return b;
                },
                "checksum"},
        Hostile{"HugeSavedCount",
                [] { return patched([](Bytes& b) { put_u32(b, saved_count_at(sample()), 0xFFFFFFFFu); }); },
                "4294967295 saved values"},
        Hostile{"SavedCountPastTheFile",
                [] { return patched([](Bytes& b) { put_u32(b, saved_count_at(sample()), 4000); }); }, "cut short"},
        Hostile{"UnknownStoredType",
                [] { return patched([](Bytes& b) { b[saved_count_at(sample()) + 4 + 2 + 4] = 9; }); },
                "unknown type 9"},
        Hostile{"InputPastTheEnd", [] { return encoded([](Replay& r) { r.inputs.back().frame = 45; }); },
                "past the end"},
        Hostile{"InputsOutOfOrder", [] { return encoded([](Replay& r) { r.inputs[2].frame = 1; }); },
                "before the one ahead"},
        Hostile{"PointNotANumber", [] { return encoded([](Replay& r) { r.inputs[1].input.point.x = kNaN; }); },
                "out of range"},
        Hostile{"PointFarAway", [] { return encoded([](Replay& r) { r.inputs[1].input.point.y = 1e9f; }); },
                "out of range"},
        Hostile{"CameraOfNoHeight", [] { return encoded([](Replay& r) { r.inputs[0].input.view.half_height = 0; }); },
                "camera"},
        Hostile{"FrameNotANumber", [] { return encoded([](Replay& r) { r.frames[0].seconds = kNaN; }); },
                "frame length"},
        Hostile{"FrameTooLong", [] { return encoded([](Replay& r) { r.frames[0].seconds = 5; }); }, "frame length"},
        Hostile{"RunOfNoFrames", [] { return encoded([](Replay& r) {
                                          // A run of zero frames leaves the total at 45, so the
                                          // number of state checks still fits and only the run
                                          // itself is wrong.
                                          r.frames.push_back({0, 0.01f});
                                      }); },
                "no frames"},
        Hostile{"TooManyFrames", [] { return encoded([](Replay& r) { r.frames[0].frames = 0xFFFFFFF0u; }); }, "frames"},
        Hostile{"StateChecksMissing", [] { return encoded([](Replay& r) { r.hashes.pop_back(); }); },
                "2 state checks for 45 frames"},
        Hostile{"NoStateCheckPeriod", [] { return encoded([](Replay& r) { r.hash_period = 0; }); }, "every 0 frames"},
        Hostile{"FourStars", [] { return encoded([](Replay& r) { r.stars = 4; }); }, "stars 4"},
        Hostile{"UnknownResult", [] { return encoded([](Replay& r) { r.result = static_cast<replay::Result>(7); }); },
                "unknown result 7"},
        Hostile{"Month13", [] { return encoded([](Replay& r) { r.clock.month = 13; }); }, "clock month 13"},
        Hostile{"NegativeTimeScale", [] { return encoded([](Replay& r) { r.time_scale = -1; }); }, "time scale"},
        Hostile{"InfiniteStartTime", [] { return encoded([](Replay& r) { r.game_time = kInf; }); }, "start time"},
        Hostile{"FreeSlotOutside", [] { return encoded([](Replay& r) {
                                            // With 10 slots the highest index is 9, so 10 is the
                                            // first one outside.
                                            r.ids.free.push_back({10, 1});
                                        }); },
                "free object slot"},
        Hostile{"FreeSlotTwice", [] { return encoded([](Replay& r) {
                                          // Slot 3 is already free with generation 2; a different
                                          // generation does not make it another slot.
                                          r.ids.free.push_back({3, 1});
                                      }); },
                "free object slot"},
        Hostile{"EndlessNumber",
                [] {
                    return patched([](Bytes& b) {
                        // Steps back from the saved values over the free slots, 2 bytes each and
                        // so 4 in all, to where the first slot's number begins. Six 0xFF bytes
                        // there keep that number from ending within 32 bits.
                        const std::size_t free_at = saved_count_at(sample()) - 2 * sample().ids.free.size();
                        b.insert(b.begin() + static_cast<std::ptrdiff_t>(free_at), 6, 0xFF);
                    });
                },
                "longer than 32 bits"},
        Hostile{"HugeSlotCount", [] { return encoded([](Replay& r) { r.ids.slots = 0xFFFFFFFFu; }); }, "object slots"},
        Hostile{"BytesAfterTheEnd", [] { return patched([](Bytes& b) {
                                             // Goes in ahead of the checksum, and the file is
                                             // resealed, so the sum fits and only the reader's end
                                             // position shows the three bytes left over.
                                             b.insert(b.end() - 4, {1, 2, 3});
                                         }); },
                "3 bytes after the end"},
        Hostile{"Oversized",
                [] {
                    Bytes b = replay::encode(sample());
                    // One byte past the limit and not resealed: the message asked for is the one
                    // on size, so that check has to come before the checksum.
                    b.resize(replay::kMaxFileBytes + 1);
                    return b;
                },
                "more than a replay can be"},
        Hostile{"UnknownKind", [] { return patched([](Bytes& b) { b[8 + 2 + 2 + version().size()] = 5; }); },
                "unknown kind 5"},
        Hostile{"HugeMessageCount",
                [] { return patched_match([](Bytes& b, std::size_t at) { put_u32(b, at, 0xFFFFFFFFu); }); },
                "4294967295 match messages"},
        Hostile{"MessageCountPastTheFile",
                [] { return patched_match([](Bytes& b, std::size_t at) { put_u32(b, at, 100000); }); }, "cut short"},
        Hostile{"MessagePastTheEnd",
                [] { return encoded_match([](Replay& r) { r.match.messages.back().frame = 45; }); },
                "match message 3 at frame 45 is past the end"},
        Hostile{"MessagesGoingBackwards",
                [] { return encoded_match([](Replay& r) { r.match.messages[1].frame = 1; }); },
                "match message 2 comes before the one ahead"},
        Hostile{"MessageOfUnknownType",
                [] { return patched_match([](Bytes& b, std::size_t at) { b[at + 4 + 4] = 7; }); },
                "match message 1 of unknown type 7"},
        Hostile{"OversizedMessage",
                [] {
                    return encoded_match([](Replay& r) {
                        // One byte over the largest server packet, which the expected 65540 puts
                        // at 65539.
                        r.match.messages[0].event.packet.assign(net::kMaxServerPacketBytes + 1, 0);
                    });
                },
                "match message 1 of 65540 bytes"},
        Hostile{"MessageTheServiceNeverSends",
                [] { return encoded_match([](Replay& r) {
                         // Short enough to pass the length check, so the packet's content has to
                         // be what refuses it.
                         r.match.messages[0].event.packet = {1, 99, 0, 0};
                     }); },
                "match message 1 is not one the room service sends"},
        Hostile{"MessageCutInside",
                [] { return encoded_match([](Replay& r) { r.match.messages[0].event.packet.pop_back(); }); },
                "not one the room service sends"},
        Hostile{"LostForNoKnownReason",
                [] {
                    return encoded_match([](Replay& r) {
                        // The cast forces in a number without a name in the enum, as a file could
                        // hold one; decode must check it before using it as a reason.
                        r.match.messages[2].event.reason = static_cast<net::DisconnectReason>(77);
                    });
                },
                "unknown reason"},
        Hostile{"MatchWithStars", [] { return encoded_match([](Replay& r) { r.stars = 1; }); }, "stars 1"},
        Hostile{"LevelWithoutAWinner", [] { return encoded([](Replay& r) { r.result = replay::Result::NoWinner; }); },
                "unknown result 3"},
        Hostile{"PlayersPastTheRoom",
                [] { return encoded_match([](Replay& r) {
                         // The expected text names the number of players, so the count is refused
                         // rather than the repeated actor 3.
                         r.match.room.players.assign(17, {3, "x"});
                     }); },
                "17 players"},
        Hostile{"ActorOutOfRange", [] { return encoded_match([](Replay& r) { r.match.room.local_actor = 5000; }); },
                "local actor 5000"},
        Hostile{"ObjectsTwice",
                [] {
                    return encoded_match([](Replay& r) {
                        // The first object again at the end has a lower number than the one ahead
                        // of it, so the check on rising order also keeps out such a repeat.
                        r.match.room.objects.push_back(r.match.room.objects.front());
                    });
                },
                "network objects out of order"},
        Hostile{"NoSuchClientState",
                [] { return encoded_match([](Replay& r) { r.match.room.state = static_cast<net::ClientState>(9); }); },
                "room client state 9"}),
    test::CaseName{});

// Every cut of a match file is refused too.
TEST(ReplayFile, EveryCutOfAMatchFileIsRefused) {
    const Bytes whole = replay::encode(match_sample());
    // Starts at the empty file and ends one byte short of the whole. The first cuts are shorter
    // than the checksum, so decode must check the length before it reads the last four bytes.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_THROW(replay::decode(cut, version()), replay::ReplayError) << "cut to " << length << " bytes";
    }
}

// The same for a level, whose file has no room and no match events, so its cuts fall in other
// places.
TEST(ReplayFile, EveryCutOfAFileIsRefused) {
    const Bytes whole = replay::encode(sample());
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_THROW(replay::decode(cut, version()), replay::ReplayError) << "cut to " << length << " bytes";
    }
}

TEST(ReplayFile, AFileOnDiskIsReadWithinTheSizeLimit) {
    test::TempFolder folder("korvalin-replay-file");
    const auto path = folder.path() / "level7.krr";
    replay::write_replay_file(path, sample());
    EXPECT_EQ(replay::read_replay_file(path, version()).level, 7);

    const auto huge = folder.path() / "huge.krr";
    {
        // The braces close the stream before the file is read, so that all of it is on disk by
        // then.
        std::ofstream out(huge, std::ios::binary);
        const Bytes bytes = replay::encode(sample());
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Seeking past the end and writing one byte makes the file 64 MiB + 1 byte long without
        // writing that much. It begins with a valid replay, so its size is what has to be refused.
        out.seekp(static_cast<std::streamoff>(64u << 20));
        out.put('\0');
    }
    try {
        replay::read_replay_file(huge, version());
        FAIL() << "a 64 MiB file was read";
    } catch (const replay::ReplayError& e) {
        // The message must name the file as well as the reason, since decode alone sees only bytes
        // and cannot know the path.
        EXPECT_NE(std::string(e.what()).find(huge.string()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("more than a replay can be"), std::string::npos) << e.what();
    }
    // A file that is not there gives the same type of error as a bad one, so a caller needs to
    // catch only ReplayError.
    EXPECT_THROW(replay::read_replay_file(folder.path() / "missing.krr", version()), replay::ReplayError);
}

}  // namespace
}  // namespace korvalin
