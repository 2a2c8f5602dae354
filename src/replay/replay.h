#pragma once
// A recorded level: what it read at its start and every input by frame, so
// that the same game version plays it again exactly (docs/replay-format.md).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/services.h"
#include "platform/core/world.h"
#include "platform/sdl/input_router.h"
#include "platform/store/stored_value.h"
#include "replay/match_record.h"

namespace korvalin::replay {

// A saved value the level read, with the type it was stored with.
struct SavedKey {
    std::string key;
    StoredType type = StoredType::Int;
    std::int32_t int_value = 0;
    float float_value = 0;
    bool bool_value = false;
    std::string text_value;
    bool operator==(const SavedKey&) const = default;
};

// Frames of one length in a row (a headless or steady run is one run).
struct FrameRun {
    std::uint32_t frames = 0;
    float seconds = 0;
    bool operator==(const FrameRun&) const = default;
};

// An input and the frame it came before: `frame` frames of the level had run.
struct TimedInput {
    std::uint32_t frame = 0;
    RoutedInput input;
};

// NoWinner: a match that ended without one (the connection was lost).
enum class Result : std::uint8_t { Unfinished = 0, Won = 1, Lost = 2, NoWinner = 3 };

// A level, or an online match seen from one of its two devices.
enum class ReplayKind : std::uint8_t { Level = 0, Match = 1 };

struct Replay {
    ReplayKind kind = ReplayKind::Level;
    std::string game_version;
    int level = 1;
    bool autoplay = false;  // the autoplay drove the player's side
    std::uint64_t seed = 0;
    LocalDateTime clock;
    // The engine's clocks at the level's start: time goes on from there, so
    // waits and physics steps fall on the frames they fell on.
    double game_time = 0;
    double real_time = 0;
    std::uint64_t start_frame = 0;
    float time_scale = 1;
    float physics_pending = 0;
    World::IdAllocation ids;  // the world's free object slots once the scene before was gone
    std::vector<SavedKey> saved;
    std::vector<FrameRun> frames;
    std::vector<TimedInput> inputs;
    // A hash of the game's state after every `hash_period`-th frame.
    std::uint16_t hash_period = 15;
    std::vector<std::uint32_t> hashes;
    Result result = Result::Unfinished;
    int stars = 0;
    MatchRecord match;  // a match only

    std::uint64_t frame_count() const;
};

// "won", "lost", "unfinished", "over without a winner".
const char* result_name(Result result);

}  // namespace korvalin::replay
