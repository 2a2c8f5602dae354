/*
 * Builds and reads the byte form of numbered match messages, counts the dropped ones, and turns a
 * floor's object name back into its number.
 */
#include "multiplayer/match_channel.h"

#include <fmt/format.h>

#include "multiplayer/match_payload.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "progress/tower.h"

namespace korvalin {

void MatchChannel::drop(Log& log, const char* why) {
    ++dropped_;
    log.warning(fmt::format("match message dropped: {} ({} dropped)", why, dropped_));
}

std::vector<std::uint8_t> MatchChannel::payload(std::uint32_t sequence, std::initializer_list<int> bytes) {
    std::vector<std::uint8_t> out;
    match_payload::put_u32(out, sequence);
    // Each number keeps only its low 8 bits, so callers stay within 0-255: sequence 1 with {7, 2,
    // 50} gives the seven bytes 1 0 0 0 7 2 50.
    for (int n : bytes) out.push_back(static_cast<std::uint8_t>(n));
    return out;
}

std::uint32_t MatchChannel::sequence_of(const std::vector<std::uint8_t>& payload) {
    return match_payload::u32_at(payload, 0);
}

int match_floor_number(const GameObject& floor, std::string (*name)(int)) {
    for (int n = 1; n <= tower::kFloorPlaces; ++n)
        if (floor.name() == name(n)) return n;
    return 0;
}

}  // namespace korvalin
