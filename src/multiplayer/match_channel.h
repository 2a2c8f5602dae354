#pragma once
// What the match components that exchange numbered messages (TowerSync's
// floor losses, MatchWeapons' shots, MatchItems' uses) share: the sequence
// numbers they send, the check that a received one is newer than the last
// taken, the count of dropped messages with its warning, the payload of a
// sequence followed by small numbers, and the number of a floor by its name.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace korvalin {

class GameObject;
class Log;

class MatchChannel {
public:
    // The next sequence number to send: 1, 2, ...
    std::uint32_t next_sequence() { return ++sent_; }
    std::uint32_t sent() const { return sent_; }

    // Whether `sequence` is newer than the last one taken (a replayed or
    // reordered message is not).
    bool newer(std::uint32_t sequence) const { return sequence > last_received_; }
    void take(std::uint32_t sequence) { last_received_ = sequence; }

    // Counts a dropped message and says why in the game's log.
    void drop(Log& log, const char* why);
    int dropped() const { return dropped_; }

    // A sequence (four bytes, little endian) followed by one byte per number.
    static std::vector<std::uint8_t> payload(std::uint32_t sequence, std::initializer_list<int> bytes);
    // The sequence at the start of a payload the caller has checked to be long enough.
    static std::uint32_t sequence_of(const std::vector<std::uint8_t>& payload);

private:
    std::uint32_t sent_ = 0;
    std::uint32_t last_received_ = 0;
    int dropped_ = 0;
};

// The number (1 to 5) of a floor of a match tower named name(1) .. name(5), or 0.
int match_floor_number(const GameObject& floor, std::string (*name)(int));

}  // namespace korvalin
