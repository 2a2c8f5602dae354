/*
 * Turns a Replay into bytes and back, and moves those bytes to and from disk. encode appends the
 * sections through a Writer and decode takes them through a Reader in the same order, so a change
 * on one side needs its match on the other. A CRC-32 over everything before it closes the file.
 * decode checks values as they arrive, since later sections lean on earlier ones: the total of
 * frames bounds the inputs, the match messages and the state checks. What it refuses is thrown as
 * ReplayError, to which read_replay_file adds the path.
 */
#include "replay/replay_file.h"

#include <fmt/format.h>
#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/cli/quoted.h"
#include "platform/net/wire/codec.h"
#include "platform/net/wire/protocol_constants.h"

namespace korvalin::replay {

namespace {

// Appends little-endian values.
class Writer {
public:
    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v) { put(v, 2); }
    void u32(std::uint32_t v) { put(v, 4); }
    void u64(std::uint64_t v) { put(v, 8); }
    // Signed numbers travel as their two's complement bits: -1 is written as FF FF FF FF, and
    // Reader::i32 casts the same bits back.
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    // The bits are copied, not the number converted, so a float comes back exactly: 1.0 is
    // 0x3F800000 and is written 00 00 80 3F.
    void f32(float v) { u32(std::bit_cast<std::uint32_t>(v)); }
    void f64(double v) { u64(std::bit_cast<std::uint64_t>(v)); }
    // A two-byte length goes ahead of the characters and there is no terminator, so an empty
    // string takes two bytes. The smallest record sizes given to Reader::count rest on this.
    void text(const std::string& s) {
        u16(static_cast<std::uint16_t>(s.size()));
        out_.insert(out_.end(), s.begin(), s.end());
    }
    // Seven bits a byte, low first; the top bit says another byte follows.
    void varint(std::uint32_t v) {
        // 300 goes out as AC 02: its low seven bits, 0x2C, with the top bit set, then the 2 that
        // is left after the shift. Zero skips the loop and still takes one byte.
        while (v >= 0x80) {
            out_.push_back(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        out_.push_back(static_cast<std::uint8_t>(v));
    }
    void raw(const void* data, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        out_.insert(out_.end(), p, p + size);
    }
    // A reference, so that encode can checksum the bytes where they are and then move them out.
    std::vector<std::uint8_t>& bytes() { return out_; }

private:
    std::vector<std::uint8_t> out_;
    // Byte i holds bits 8 * i and up, whatever the machine's own byte order: 0x1234 with size 2
    // gives 34 12.
    void put(std::uint64_t v, int size) {
        for (int i = 0; i < size; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

// Reads little-endian values; running past the end is a truncated file.
class Reader {
public:
    // Keeps a view and no copy, so the bytes have to outlive the Reader.
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // Reads call need before they move at_, so at_ stays within the span and this subtraction
    // cannot wrap.
    std::size_t left() const { return bytes_.size() - at_; }
    std::uint8_t u8() { return static_cast<std::uint8_t>(get(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(get(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(get(4)); }
    std::uint64_t u64() { return get(8); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    float f32() { return std::bit_cast<float>(u32()); }
    double f64() { return std::bit_cast<double>(u64()); }
    // At most five bytes are taken, 35 bits in all, which is why the sum is kept in 64. FF FF FF
    // FF 0F is the largest number accepted; a larger fifth byte, or one that asks for a sixth,
    // ends in the throw.
    std::uint32_t varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const std::uint8_t b = u8();
            v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) {
                if (v > UINT32_MAX) break;
                return static_cast<std::uint32_t>(v);
            }
        }
        throw ReplayError("a number longer than 32 bits");
    }
    std::string text(std::size_t limit, const char* what) {
        const std::size_t size = u16();
        // Tested before need, so an overlong string is reported by name and size, while one within
        // its limit that runs off the end is reported as a cut file.
        if (size > limit) throw ReplayError(fmt::format("{} of {} bytes (at most {})", what, size, limit));
        need(size);
        std::string s(reinterpret_cast<const char*>(bytes_.data() + at_), size);
        at_ += size;
        return s;
    }
    std::vector<std::uint8_t> bytes(std::size_t size) {
        // Comes before the vector is made, so a false size throws instead of allocating.
        need(size);
        std::vector<std::uint8_t> out(bytes_.begin() + static_cast<std::ptrdiff_t>(at_),
                                      bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + size));
        at_ += size;
        return out;
    }
    // A count of records of at least `min_bytes` each: more than the file holds is refused before anything is kept.
    std::uint32_t count(std::uint32_t limit, std::size_t min_bytes, const char* what) {
        const std::uint32_t n = u32();
        if (n > limit) throw ReplayError(fmt::format("{} {} (at most {})", n, what, limit));
        // Multiplied in 64 bits so that the product cannot wrap. With 90 bytes left and records of
        // 9, a count of 10 passes and 11 is refused. Callers reserve by the result, so this also
        // bounds their memory; longer records are still checked as they are read.
        if (static_cast<std::uint64_t>(n) * min_bytes > left())
            throw ReplayError(fmt::format("{} {} do not fit in the file: it is cut short", n, what));
        return n;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    void need(std::size_t size) const {
        // Compares with what is left instead of adding to at_, so a huge size cannot overflow a
        // sum.
        if (size > left()) throw ReplayError("the file is cut short");
    }
    std::uint64_t get(int size) {
        need(static_cast<std::size_t>(size));
        std::uint64_t v = 0;
        // Widened before the shift: a bare byte would be promoted to int, too narrow for the upper
        // half of a 64-bit value.
        for (int i = 0; i < size; ++i) v |= static_cast<std::uint64_t>(bytes_[at_ + i]) << (8 * i);
        at_ += static_cast<std::size_t>(size);
        return v;
    }
};

std::uint32_t checksum(std::span<const std::uint8_t> bytes) {
    // The inner call, with a null buffer, gives zlib's starting value; the outer one runs the
    // bytes through it.
    return static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

// Accepts -limit to limit, both ends included. The isfinite test is needed for NaN, which compares
// false with everything and would pass the second test alone.
float finite_within(float v, float limit, const char* what) {
    if (!std::isfinite(v) || std::abs(v) > limit) throw ReplayError(fmt::format("{} out of range", what));
    return v;
}

// Both ends are included. Taking long long lets the one function serve the different integer
// fields without narrowing them first.
void check_range(long long v, long long min, long long max, const char* what) {
    if (v < min || v > max) throw ReplayError(fmt::format("{} {} out of range ({} to {})", what, v, min, max));
}

constexpr std::size_t kTrailerBytes = 4;  // the CRC-32

// The match's room as the session held it.
void put_room(Writer& w, const net::SessionSnapshot& room) {
    // get_room reads these fields in this same order, so a field added here must be read at the
    // same place there.
    w.u8(static_cast<std::uint8_t>(room.state));
    w.u8(static_cast<std::uint8_t>(room.state_before_join));
    w.text(room.room_name);
    w.u8(static_cast<std::uint8_t>(room.room_options.max_players));
    w.u8(room.room_options.visible ? 1 : 0);
    w.u8(room.room_options.open ? 1 : 0);
    w.u16(static_cast<std::uint16_t>(room.master_actor));
    w.u16(static_cast<std::uint16_t>(room.local_actor));
    w.text(room.room_scene);
    w.text(room.nickname);
    w.u32(static_cast<std::uint32_t>(room.players.size()));
    for (const net::Player& p : room.players) {
        w.u16(static_cast<std::uint16_t>(p.actor));
        w.text(p.nickname);
    }
    // Objects are written in the order they stand in. get_room insists on rising ids, so the
    // snapshot has to hold them sorted, each id once.
    w.u32(static_cast<std::uint32_t>(room.objects.size()));
    for (const auto& o : room.objects) {
        w.u32(o.id);
        w.u16(static_cast<std::uint16_t>(o.owner));
        w.u8(o.instantiated ? 1 : 0);
    }
    w.u32(room.next_object_serial);
}

// Each message is a frame, a kind and then a body that depends on the kind: delivery, size and raw
// bytes for a packet, or a four-byte reason otherwise. The size is what tells the reader where a
// packet ends.
void put_messages(Writer& w, const std::vector<TimedMessage>& messages) {
    w.u32(static_cast<std::uint32_t>(messages.size()));
    for (const TimedMessage& m : messages) {
        w.u32(m.frame);
        w.u8(static_cast<std::uint8_t>(m.event.kind));
        if (m.event.kind == net::SessionEvent::Kind::Packet) {
            w.u8(m.event.delivery == net::Delivery::Reliable ? 0 : 1);
            w.u32(static_cast<std::uint32_t>(m.event.packet.size()));
            w.raw(m.event.packet.data(), m.event.packet.size());
        } else {
            w.u32(static_cast<std::uint32_t>(m.event.reason));
        }
    }
}

// Refuses bytes above 1 rather than taking them as true, so a flag has just one spelling for each
// answer.
bool get_flag(Reader& in, const char* what) {
    const std::uint8_t b = in.u8();
    if (b > 1) throw ReplayError(fmt::format("{} is neither yes nor no", what));
    return b == 1;
}

net::ClientState get_client_state(Reader& in) {
    const std::uint8_t state = in.u8();
    // InRoom is the highest state accepted. A state added after it in the enum would be refused
    // until this bound moves.
    if (state > static_cast<std::uint8_t>(net::ClientState::InRoom))
        throw ReplayError(fmt::format("a room client state {} that does not exist", state));
    return static_cast<net::ClientState>(state);
}

// Zero is let through as well as the real range up to kMaxActorNumber, so callers must be ready
// for an actor of 0.
int get_actor(Reader& in, const char* what) {
    const int actor = in.u16();
    check_range(actor, 0, net::kMaxActorNumber, what);
    return actor;
}

net::SessionSnapshot get_room(Reader& in) {
    net::SessionSnapshot room;
    room.state = get_client_state(in);
    room.state_before_join = get_client_state(in);
    room.room_name = in.text(net::kMaxWireStringBytes, "a room name");
    room.room_options.max_players = in.u8();
    check_range(room.room_options.max_players, 0, net::kMaxPlayersPerRoom, "room size");
    room.room_options.visible = get_flag(in, "the room's visibility");
    room.room_options.open = get_flag(in, "the room's openness");
    room.master_actor = get_actor(in, "master actor");
    room.local_actor = get_actor(in, "local actor");
    room.room_scene = in.text(net::kMaxSceneNameBytes, "the room's scene");
    room.nickname = in.text(net::kMaxWireStringBytes, "a nickname");
    // Four bytes is the least a player takes: two for the actor and two for the length of an empty
    // nickname.
    const std::uint32_t players = in.count(static_cast<std::uint32_t>(net::kMaxPlayersPerRoom), 4, "players");
    for (std::uint32_t i = 0; i < players; ++i) {
        net::Player p;
        p.actor = get_actor(in, "player actor");
        p.nickname = in.text(net::kMaxWireStringBytes, "a nickname");
        room.players.push_back(std::move(p));
    }
    // Seven bytes an object: four of id, two of owner and one flag.
    const std::uint32_t objects = in.count(kMaxNetworkObjects, 7, "network objects");
    room.objects.reserve(objects);
    for (std::uint32_t i = 0; i < objects; ++i) {
        net::SessionSnapshot::Object o;
        o.id = in.u32();
        // Strictly rising ids show up duplicates by comparing with the last one alone: 3, 5, 5
        // fails at the second 5.
        if (!room.objects.empty() && o.id <= room.objects.back().id)
            throw ReplayError("network objects out of order or listed twice");
        o.owner = get_actor(in, "object owner");
        o.instantiated = get_flag(in, "an object's origin");
        room.objects.push_back(o);
    }
    room.next_object_serial = in.u32();
    if (room.next_object_serial == 0 || room.next_object_serial > net::kSceneObjectIdLimit)
        throw ReplayError("the next network object number is out of range");
    return room;
}

std::vector<TimedMessage> get_messages(Reader& in, std::uint64_t frames) {
    // The shortest message is a lost connection: frame 4, kind 1, reason 4, so 9 bytes. An empty
    // packet would need 10. The limit is how many of the shortest would fill the largest file.
    const std::uint32_t count = in.count(static_cast<std::uint32_t>(kMaxFileBytes / 9), 9, "match messages");
    std::vector<TimedMessage> messages;
    messages.reserve(count);
    std::uint32_t last_frame = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        TimedMessage m;
        m.frame = in.u32();
        // Several messages may share a frame; only a step backwards is refused. Frames count from
        // 0, so with 100 frames the last one allowed is 99, and a replay with no frames can hold
        // no message.
        if (m.frame < last_frame)
            throw ReplayError(fmt::format("match message {} comes before the one ahead of it", i + 1));
        if (m.frame >= frames)
            throw ReplayError(fmt::format("match message {} at frame {} is past the end ({} frames)", i + 1, m.frame,
                                          frames));
        last_frame = m.frame;
        const std::uint8_t kind = in.u8();
        if (kind == static_cast<std::uint8_t>(net::SessionEvent::Kind::Packet)) {
            m.event.kind = net::SessionEvent::Kind::Packet;
            m.event.delivery = get_flag(in, "a message's delivery") ? net::Delivery::Unreliable
                                                                    : net::Delivery::Reliable;
            const std::uint32_t size = in.u32();
            if (size > net::kMaxServerPacketBytes)
                throw ReplayError(fmt::format("match message {} of {} bytes (at most {})", i + 1, size,
                                              net::kMaxServerPacketBytes));
            m.event.packet = in.bytes(size);
            // The service's own check of what it sends: a packet that would not reach the game is refused here.
            const auto decoded = net::wire::decode_server(m.event.packet);
            // Only the verdict of the decoding is used. The message keeps its raw packet bytes,
            // not the decoded form.
            if (!decoded)
                throw ReplayError(fmt::format("match message {} is not one the room service sends ({}: {})", i + 1,
                                              net::wire::to_text(decoded.error.problem), decoded.error.detail));
        } else if (kind == static_cast<std::uint8_t>(net::SessionEvent::Kind::Lost)) {
            m.event.kind = net::SessionEvent::Kind::Lost;
            m.event.reason = static_cast<net::DisconnectReason>(in.u32());
            // The cast accepts any number, so the text decides whether the reason exists.
            // Rewording "unknown reason" in net::to_text without changing it here would let
            // unknown numbers through.
            if (net::to_text(m.event.reason) == "unknown reason")
                throw ReplayError(fmt::format("match message {}: a lost connection of unknown reason", i + 1));
        } else {
            throw ReplayError(fmt::format("match message {} of unknown type {}", i + 1, kind));
        }
        messages.push_back(std::move(m));
    }
    return messages;
}

}  // namespace

const std::string& this_game_version() {
    // Built on the first call and kept, so the returned reference stays valid for later callers.
    static const std::string version = KORVALIN_REPLAY_GAME_VERSION;
    return version;
}

// Writes the current format, whatever format the replay was read from. Sections are not tagged, so
// only their order tells decode what comes next.
std::vector<std::uint8_t> encode(const Replay& r) {
    Writer w;
    w.raw(kMagic, sizeof kMagic);
    w.u16(kFormatVersion);
    w.text(r.game_version);
    const bool match = r.kind == ReplayKind::Match;
    w.u8(static_cast<std::uint8_t>(r.kind));
    w.u8(r.autoplay ? 1 : 0);
    // A match has no level number, and these two bytes are then absent, not zero; decode skips
    // them by the kind already read.
    if (!match) w.u16(static_cast<std::uint16_t>(r.level));
    w.u64(r.seed);
    w.u16(static_cast<std::uint16_t>(r.clock.year));
    for (int part : {r.clock.month, r.clock.day, r.clock.hour, r.clock.minute, r.clock.second})
        w.u8(static_cast<std::uint8_t>(part));
    w.f64(r.game_time);
    w.f64(r.real_time);
    w.u64(r.start_frame);
    w.f32(r.time_scale);
    w.f32(r.physics_pending);
    w.u32(r.ids.slots);
    w.u32(static_cast<std::uint32_t>(r.ids.free.size()));
    // Pairs keep their order in the list, and decode appends them in that order too. Small numbers
    // take one byte each, so a pair can be as short as two.
    for (const auto& [index, generation] : r.ids.free) {
        w.varint(index);
        w.varint(generation);
    }
    if (match) put_room(w, r.match.room);

    w.u32(static_cast<std::uint32_t>(r.saved.size()));
    for (const SavedKey& k : r.saved) {
        w.text(k.key);
        w.u8(static_cast<std::uint8_t>(k.type));
        // The type byte tells decode which value follows and how wide it is, so a new StoredType
        // needs a case in both switches.
        switch (k.type) {
            case StoredType::Int: w.i32(k.int_value); break;
            case StoredType::Float: w.f32(k.float_value); break;
            case StoredType::Bool: w.u8(k.bool_value ? 1 : 0); break;
            case StoredType::Text: w.text(k.text_value); break;
        }
    }
    w.u32(static_cast<std::uint32_t>(r.frames.size()));
    for (const FrameRun& run : r.frames) {
        w.u32(run.frames);
        w.f32(run.seconds);
    }
    w.u32(static_cast<std::uint32_t>(r.inputs.size()));
    for (const TimedInput& t : r.inputs) {
        using Kind = RoutedInput::Kind;
        w.u32(t.frame);
        w.u8(static_cast<std::uint8_t>(t.input.kind));
        // Backspace, Enter and Back add nothing to the frame and kind, which makes five bytes the
        // shortest input.
        switch (t.input.kind) {
            case Kind::Down:
            case Kind::Move:
            case Kind::Up:
                w.f32(t.input.point.x);
                w.f32(t.input.point.y);
                break;
            case Kind::Wheel:
                w.f32(t.input.point.x);
                w.f32(t.input.point.y);
                w.f32(t.input.notches);
                break;
            case Kind::Text: w.text(t.input.text); break;
            case Kind::View:
                w.f32(t.input.view.centre.x);
                w.f32(t.input.view.centre.y);
                w.f32(t.input.view.half_height);
                break;
            case Kind::Backspace:
            case Kind::Enter:
            case Kind::Back: break;
        }
    }
    if (match) put_messages(w, r.match.messages);
    w.u16(r.hash_period);
    w.u32(static_cast<std::uint32_t>(r.hashes.size()));
    for (const std::uint32_t h : r.hashes) w.u32(h);
    w.u8(static_cast<std::uint8_t>(r.result));
    w.u8(static_cast<std::uint8_t>(r.stars));
    // The checksum is worked out before its own four bytes are appended, so it covers the file
    // from the magic to the stars.
    w.u32(checksum(w.bytes()));
    // bytes() returns a reference to the Writer's member, so without the move the whole buffer
    // would be copied.
    return std::move(w.bytes());
}

// Checks run from the cheapest and most telling to the finest: size, magic, format, game version,
// checksum, then each field. The format and version come before the checksum so that a replay from
// another version is named as such.
Replay decode(std::span<const std::uint8_t> bytes, const std::string& game_version) {
    if (bytes.size() > kMaxFileBytes)
        throw ReplayError(fmt::format("{} bytes is more than a replay can be ({})", bytes.size(), kMaxFileBytes));
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        throw ReplayError("not a Korvalin replay (its first bytes are not KRVLRPLY)");
    Reader head(bytes.subspan(sizeof kMagic));
    const std::uint16_t format = head.u16();
    if (format < kOldestFormatVersion || format > kFormatVersion)
        throw ReplayError(fmt::format("replay format {}; this copy of the game reads formats {} to {}", format,
                                      kOldestFormatVersion, kFormatVersion));
    Replay r;
    r.game_version = head.text(32, "a game version");
    if (r.game_version != game_version)
        throw ReplayError(fmt::format("recorded with version {} of the game; this is version {}",
                                      quoted_input(r.game_version), game_version));
    if (bytes.size() < sizeof kMagic + kTrailerBytes) throw ReplayError("the file is cut short");
    // The body is everything but the checksum, the same stretch encode summed.
    const auto body = bytes.first(bytes.size() - kTrailerBytes);
    Reader tail(bytes.last(kTrailerBytes));
    if (tail.u32() != checksum(body))
        throw ReplayError("the file is damaged or cut short (its checksum does not match)");

    // Starts again on the body alone, so that no field can be read out of the checksum's bytes.
    // The format and version, already checked through head, are read once more only to step over
    // them.
    Reader in(body.subspan(sizeof kMagic));
    in.u16();
    in.text(32, "a game version");
    // Format 1 held levels only; format 2 says which kind of play it holds.
    if (format >= 2) {
        const std::uint8_t kind = in.u8();
        if (kind > static_cast<std::uint8_t>(ReplayKind::Match))
            throw ReplayError(fmt::format("a replay of unknown kind {}", kind));
        r.kind = static_cast<ReplayKind>(kind);
    }
    const bool match = r.kind == ReplayKind::Match;
    const std::uint8_t flags = in.u8();
    // A level may set the autoplay flag, 0 or 1; for a match only 0 passes.
    if (flags > (match ? 0 : 1)) throw ReplayError(fmt::format("unknown flags {}", flags));
    r.autoplay = flags == 1;
    r.level = match ? 0 : in.u16();
    r.seed = in.u64();
    r.clock.year = in.u16();
    r.clock.month = in.u8();
    r.clock.day = in.u8();
    r.clock.hour = in.u8();
    r.clock.minute = in.u8();
    r.clock.second = in.u8();
    check_range(r.clock.year, 1970, 9999, "clock year");
    check_range(r.clock.month, 1, 12, "clock month");
    check_range(r.clock.day, 1, 31, "clock day");
    check_range(r.clock.hour, 0, 23, "clock hour");
    check_range(r.clock.minute, 0, 59, "clock minute");
    check_range(r.clock.second, 0, 59, "clock second");
    r.game_time = in.f64();
    r.real_time = in.f64();
    r.start_frame = in.u64();
    r.time_scale = in.f32();
    r.physics_pending = in.f32();
    constexpr double kLongestSession = 1e9;  // seconds: decades of play
    // The comparisons alone would let NaN through, so finiteness is asked first. The first frame's
    // number may be at most 2 to the 40th.
    if (!std::isfinite(r.game_time) || !std::isfinite(r.real_time) || r.game_time < 0 || r.real_time < 0 ||
        r.game_time > kLongestSession || r.real_time > kLongestSession || r.start_frame > (1ull << 40))
        throw ReplayError("the start time is out of range");
    if (!std::isfinite(r.time_scale) || r.time_scale < 0 || r.time_scale > 100)
        throw ReplayError("the time scale is out of range");
    if (!std::isfinite(r.physics_pending) || r.physics_pending < 0 || r.physics_pending > 1)
        throw ReplayError("the physics step carried over is out of range");

    r.ids.slots = in.u32();
    // Has to precede the two uses below: slots bounds the count of free ones and sets the size of
    // the listed table.
    if (r.ids.slots > kMaxObjectSlots)
        throw ReplayError(fmt::format("{} object slots (at most {})", r.ids.slots, kMaxObjectSlots));
    const std::uint32_t free_slots = in.count(r.ids.slots, 2, "free object slots");
    std::vector<bool> listed(r.ids.slots, false);
    r.ids.free.reserve(free_slots);
    for (std::uint32_t i = 0; i < free_slots; ++i) {
        const std::uint32_t index = in.varint();
        const std::uint32_t generation = in.varint();
        // The range test comes first, because listed[index] would otherwise read outside the
        // table. With 4 slots, index 4 is refused, and so is a second 2.
        if (index >= r.ids.slots || listed[index])
            throw ReplayError("a free object slot outside the slots or listed twice");
        listed[index] = true;
        r.ids.free.emplace_back(index, generation);
    }
    if (match) r.match.room = get_room(in);

    // At least four bytes each: an empty key's length 2, the type 1 and a yes-or-no value 1.
    const std::uint32_t keys = in.count(kMaxSavedKeys, 4, "saved values");
    r.saved.reserve(keys);
    for (std::uint32_t i = 0; i < keys; ++i) {
        SavedKey k;
        k.key = in.text(kMaxKeyBytes, "a saved key");
        const std::uint8_t type = in.u8();
        if (type > static_cast<std::uint8_t>(StoredType::Text))
            throw ReplayError(fmt::format("saved value of unknown type {}", type));
        k.type = static_cast<StoredType>(type);
        switch (k.type) {
            case StoredType::Int: k.int_value = in.i32(); break;
            case StoredType::Float: k.float_value = in.f32(); break;
            case StoredType::Bool: {
                const std::uint8_t b = in.u8();
                if (b > 1) throw ReplayError("a saved yes-or-no value is neither");
                k.bool_value = b == 1;
                break;
            }
            case StoredType::Text: k.text_value = in.text(kMaxTextBytes, "a saved text"); break;
        }
        r.saved.push_back(std::move(k));
    }

    // Every run holds at least one frame, so there can be no more runs than kMaxFrames; each takes
    // eight bytes.
    const std::uint32_t runs = in.count(kMaxFrames, 8, "runs of frames");
    std::uint64_t frames = 0;
    r.frames.reserve(runs);
    for (std::uint32_t i = 0; i < runs; ++i) {
        FrameRun run;
        run.frames = in.u32();
        run.seconds = in.f32();
        if (run.frames == 0) throw ReplayError("a run of no frames");
        if (!std::isfinite(run.seconds) || run.seconds < 0 || run.seconds > kLongestFrame)
            throw ReplayError(fmt::format("a frame length out of range (0 to {} s)", kLongestFrame));
        // The sum is 64 bits wide and checked after each run, so even a run of 4294967295 frames
        // cannot wrap it. Inputs, messages and state checks below are held against this total.
        frames += run.frames;
        if (frames > kMaxFrames) throw ReplayError(fmt::format("more than {} frames", kMaxFrames));
        r.frames.push_back(run);
    }

    const std::uint32_t inputs = in.count(static_cast<std::uint32_t>(kMaxFileBytes / 5), 5, "inputs");
    r.inputs.reserve(inputs);
    std::uint32_t last_frame = 0;
    for (std::uint32_t i = 0; i < inputs; ++i) {
        using Kind = RoutedInput::Kind;
        TimedInput t;
        t.frame = in.u32();
        if (t.frame < last_frame) throw ReplayError(fmt::format("input {} comes before the one ahead of it", i + 1));
        // Inputs may share a frame but not go back. For 600 frames, an input at 599 passes and one
        // at 600 is refused.
        if (t.frame >= frames)
            throw ReplayError(fmt::format("input {} at frame {} is past the end ({} frames)", i + 1, t.frame, frames));
        last_frame = t.frame;
        const std::uint8_t kind = in.u8();
        if (kind > static_cast<std::uint8_t>(Kind::View))
            throw ReplayError(fmt::format("input of unknown kind {}", kind));
        t.input.kind = static_cast<Kind>(kind);
        switch (t.input.kind) {
            case Kind::Wheel:
            case Kind::Down:
            case Kind::Move:
            case Kind::Up:
                t.input.point.x = finite_within(in.f32(), kFarthestPoint, "an input's point");
                t.input.point.y = finite_within(in.f32(), kFarthestPoint, "an input's point");
                if (t.input.kind == Kind::Wheel) t.input.notches = finite_within(in.f32(), 1000, "a wheel turn");
                break;
            case Kind::Text: t.input.text = in.text(kMaxTextBytes, "typed text"); break;
            case Kind::View:
                t.input.view.centre.x = finite_within(in.f32(), kFarthestPoint, "the camera");
                t.input.view.centre.y = finite_within(in.f32(), kFarthestPoint, "the camera");
                t.input.view.half_height = finite_within(in.f32(), kFarthestPoint, "the camera");
                // finite_within allows zero and negative numbers, but a view needs some height, so
                // those are refused separately.
                if (t.input.view.half_height <= 0) throw ReplayError("the camera out of range");
                break;
            case Kind::Backspace:
            case Kind::Enter:
            case Kind::Back: break;
        }
        r.inputs.push_back(std::move(t));
    }
    if (match) r.match.messages = get_messages(in, frames);

    r.hash_period = in.u16();
    // Must stay ahead of the division below, which would otherwise be by zero.
    if (r.hash_period == 0) throw ReplayError("a state check every 0 frames");
    const std::uint32_t hashes = in.count(kMaxFrames, 4, "state checks");
    // The count has to follow exactly from the frames, rounded down: 1000 frames with a period of
    // 60 need 16 checks, and the 40 frames left over have none.
    if (hashes != frames / r.hash_period)
        throw ReplayError(fmt::format("{} state checks for {} frames (one every {} frames)", hashes, frames,
                                      r.hash_period));
    r.hashes.reserve(hashes);
    for (std::uint32_t i = 0; i < hashes; ++i) r.hashes.push_back(in.u32());
    const std::uint8_t result = in.u8();
    // Only a match can end without a winner.
    if (result > static_cast<std::uint8_t>(match ? Result::NoWinner : Result::Lost))
        throw ReplayError(fmt::format("unknown result {}", result));
    r.result = static_cast<Result>(result);
    r.stars = in.u8();
    // A match carries no stars, so anything but 0 is refused for it.
    check_range(r.stars, 0, match ? 0 : 3, "stars");
    // Catches a body whose checksum holds but which is longer than its counts describe.
    if (in.left() != 0) throw ReplayError(fmt::format("{} bytes after the end of the replay", in.left()));
    return r;
}

Replay read_replay_file(const std::filesystem::path& path, const std::string& game_version) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw ReplayError(fmt::format("cannot open the replay {}", path.string()));
    // One byte over the limit, so that a file that is too large fills the buffer and is refused by
    // decode's size check instead of being cut to fit.
    std::vector<std::uint8_t> bytes(kMaxFileBytes + 1);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Reaching the end early sets the fail bit too, and that is the usual case for a file below
    // the limit; only bad() means a real read error. gcount then gives the true length.
    if (file.bad()) throw ReplayError(fmt::format("cannot read the replay {}", path.string()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    try {
        return decode(bytes, game_version);
    } catch (const ReplayError& e) {
        // The same error type is thrown again with the path in front, so callers need a single
        // catch.
        throw ReplayError(fmt::format("the replay {} cannot be played: {}", path.string(), e.what()));
    }
}

void write_replay_file(const std::filesystem::path& path, const Replay& replay) {
    const std::vector<std::uint8_t> bytes = encode(replay);
    std::filesystem::path temp = path;
    // Appends to the name itself, so "a.rep" becomes "a.rep.part" in the same folder, where a
    // rename need not cross file systems.
    temp += ".part";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closed before the test because buffered bytes may fail only when flushed. A failed open
        // or write also shows in the stream's state here, so one test covers all three.
        file.close();
        if (!file) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            throw ReplayError(fmt::format("cannot write the replay {}", path.string()));
        }
    }
    std::error_code ec;
    // The target's name changes hands only once the new bytes are complete; a failed write leaves
    // an earlier replay there untouched.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        // Reuses ec so that removing the leftover cannot throw in place of the ReplayError below.
        std::filesystem::remove(temp, ec);
        throw ReplayError(fmt::format("cannot write the replay {}", path.string()));
    }
}

}  // namespace korvalin::replay
