#pragma once
// A replay's frames: keeping each one as the engine runs it, and playing them
// back in order for a level's replay (Player) and a match's (MatchPlayer).
#include <cstdint>
#include <optional>

#include "platform/core/engine.h"
#include "platform/sdl/input_router.h"
#include "replay/playback.h"
#include "replay/replay.h"

namespace korvalin::replay {

// Keeps the frame just run, the `frames`-th of the recording: its length and,
// every `hash_period`-th frame, the state hash.
void keep_frame(Replay& replay, std::uint64_t frames, float real_seconds, const World& world);

// Plays the recorded frames: each one gets the inputs the router was handed
// before it, runs at its recorded length, and is checked against the
// recorded state hashes.
class RecordedPlay : public Playback {
public:
    void step() final;
    bool done() const final { return frame_ >= total_; }
    std::uint64_t frame() const final { return frame_; }
    std::uint64_t total_frames() const { return total_; }
    float next_frame_seconds() const final { return done() ? 0.0f : replay_.frames[run_].seconds; }
    // The first recorded state check this play did not agree with: the frame after which it was taken.
    std::optional<std::uint64_t> diverged_at() const final { return diverged_at_; }

protected:
    RecordedPlay(Engine& engine, InputRouter& router, const Replay& replay);

    Engine& engine_;
    const Replay& replay_;

private:
    // What else the frame about to run is handed (after the inputs).
    virtual void before_frame() {}

    InputRouter& router_;
    std::uint64_t total_ = 0;
    std::uint64_t frame_ = 0;
    std::size_t next_input_ = 0;
    std::size_t run_ = 0;
    std::uint32_t into_run_ = 0;
    std::optional<std::uint64_t> diverged_at_;
};

}  // namespace korvalin::replay
