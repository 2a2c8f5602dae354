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
#include "replay/level_end.h"
#include "replay/playback.h"
#include "replay/replay.h"

namespace korvalin::replay {

class Player final : public Playback {
public:
    // Loads the replay's level; throws ReplayError when the data folder has
    // no such level. The engine's store must be a scratch one: the level
    // writes to it as it plays.
    Player(Engine& engine, InputRouter& router, const Replay& replay);

    // Runs the next recorded frame with the inputs that came before it.
    void step() override;
    bool done() const override { return frame_ >= total_; }
    std::uint64_t frame() const override { return frame_; }
    std::uint64_t total_frames() const { return total_; }
    float next_frame_seconds() const override { return done() ? 0.0f : replay_.frames[run_].seconds; }
    // The first recorded state check this play did not agree with: the frame after which it was taken.
    std::optional<std::uint64_t> diverged_at() const override { return diverged_at_; }
    Result result() const override { return end_->result(); }
    int stars() const override { return end_->stars(); }
    const LevelEnd& level_end() const { return *end_; }

private:
    Engine& engine_;
    InputRouter& router_;
    const Replay& replay_;
    std::uint64_t total_ = 0;
    std::uint64_t frame_ = 0;
    std::size_t next_input_ = 0;
    std::size_t run_ = 0;
    std::uint32_t into_run_ = 0;
    std::optional<std::uint64_t> diverged_at_;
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
