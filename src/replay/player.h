#pragma once
// Plays a replay into an engine whose store is a scratch one: the saved
// values the level read are put there first, then the level starts from the
// recorded clocks and seed and gets the recorded inputs on their frames.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/engine.h"
#include "platform/sdl/input_router.h"
#include "replay/frames.h"
#include "replay/level_end.h"
#include "replay/replay.h"

namespace korvalin::replay {

class Player final : public RecordedPlay {
public:
    // Loads the replay's level; throws ReplayError when the data folder has
    // no such level. The engine's store must be a scratch one: the level
    // writes to it as it plays.
    Player(Engine& engine, InputRouter& router, const Replay& replay);

    Result result() const override { return end_->result(); }
    int stars() const override { return end_->stars(); }
    const LevelEnd& level_end() const { return *end_; }

private:
    std::optional<LevelEnd> end_;
};

// What a headless check found.
struct CheckReport {
    Result result = Result::Unfinished;
    int stars = 0;
    std::uint64_t frames = 0;                  // frames played until the level ended (or all of them)
    std::optional<std::uint64_t> diverged_at;  // the first frame where the play left the recording
    bool matches = false;                      // same result, stars and frame count, no divergence
    std::string text;                          // one line for the player
};

// Plays `replay` in `engine` to its end (see Player: the engine's store must
// be a scratch one) and compares the play with the recording.
CheckReport play_replay(Engine& engine, const Replay& replay);

// Plays `replay` headless on a scratch save folder that is removed afterwards
// (the player's save is never opened). Throws ReplayError for a level the
// data folder does not have.
CheckReport check_replay(const Replay& replay, const std::filesystem::path& assets);

}  // namespace korvalin::replay
