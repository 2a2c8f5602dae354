#pragma once
// The replay file: a compact little-endian binary form, laid out in
// docs/replay-format.md. Reading checks every count and value against the
// bytes there are and the ranges the game uses, so a damaged or hostile file
// is refused with a message and never reaches the game.
#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <vector>

#include "replay/replay.h"

namespace korvalin::replay {

// A file that is not a replay this game can play; the message says why.
class ReplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr char kMagic[8] = {'K', 'R', 'V', 'L', 'R', 'P', 'L', 'Y'};
// Format 1 held levels only; format 2 adds matches. Both are read, 2 is written.
inline constexpr std::uint16_t kFormatVersion = 2;
inline constexpr std::uint16_t kOldestFormatVersion = 1;
// Larger than a level with a tap every frame for its whole time limit.
inline constexpr std::size_t kMaxFileBytes = 8u << 20;
inline constexpr std::uint32_t kMaxFrames = 900 * 60 * 2;  // twice the longest level, at 60 frames a second
inline constexpr std::uint32_t kMaxSavedKeys = 4096;
inline constexpr std::size_t kMaxKeyBytes = 256;
inline constexpr std::size_t kMaxTextBytes = 4096;
inline constexpr std::uint32_t kMaxObjectSlots = 1u << 20;
inline constexpr std::uint32_t kMaxNetworkObjects = 65536;
inline constexpr float kLongestFrame = 0.25f;
inline constexpr float kFarthestPoint = 100000;  // reference pixels and world units

std::vector<std::uint8_t> encode(const Replay& replay);
// Throws ReplayError. `game_version` is this copy's: another one is refused.
Replay decode(std::span<const std::uint8_t> bytes, const std::string& game_version);

// Reads at most kMaxFileBytes; throws ReplayError naming the file.
Replay read_replay_file(const std::filesystem::path& path, const std::string& game_version);
// Written beside and renamed over; throws ReplayError when it cannot be.
void write_replay_file(const std::filesystem::path& path, const Replay& replay);

// The version a replay made by this copy carries ("0.1").
const std::string& this_game_version();

}  // namespace korvalin::replay
