#pragma once
// The replay runs of the korvalin program: checking a replay headless, and
// recording the autoplay's play of a level.
#include <filesystem>
#include <optional>

#include "battle/autoplay.h"
#include "game/game.h"
#include "replay/replay.h"

namespace korvalin::replay {

// Plays the replay in `file` headless and prints one line: the result it
// reached, and where it left the recording if it did. 0 when it reached the
// recorded result on the recorded frame, 1 when it diverged or the file
// cannot be played (with the reason on standard error).
int run_replay_check(const std::filesystem::path& file, const std::filesystem::path& assets);

// Copies the newest replay kept beside the save in `save_dir` (empty: the
// per-user folder) to `target`, and says so: 0, or 1 with the reason on
// standard error (none kept, unreadable, cannot be written).
int run_export_replay(const std::filesystem::path& save_dir, const std::filesystem::path& target);

// Reads the replay `file` (a level's or a match's) to watch in the window;
// the reason on standard error, and nothing, when it cannot be played here.
std::optional<Replay> replay_to_watch(const std::filesystem::path& file);

// play_level with a recording: the autoplay plays level `number` for at most
// `limit` seconds of game time. The level's draws start from a seed of the
// recording's own (see Recorder).
struct RecordedLevel {
    LevelOutcome outcome;
    Replay replay;
};
RecordedLevel play_level_recorded(Engine& engine, int number, double limit);

// The headless autoplay run of `options` (see run_autoplay), recorded to
// `file`. The level and its writes go to the save as in any autoplay run.
int run_recorded_autoplay(const GameOptions& options, const std::filesystem::path& file);

}  // namespace korvalin::replay
