/*
 * Stores frames as runs of equal length and plays them back with one cursor for the run and one
 * for the place within it. Recording and playback hash the world at the same multiples of
 * hash_period, so stored hashes and checks line up one to one.
 */
#include "replay/frames.h"

#include "replay/state_hash.h"

namespace korvalin::replay {

void keep_frame(Replay& replay, std::uint64_t frames, float real_seconds, const World& world) {
    if (!replay.frames.empty() && replay.frames.back().seconds == real_seconds) ++replay.frames.back().frames;
    else replay.frames.push_back({1, real_seconds});
    if (frames % replay.hash_period == 0) replay.hashes.push_back(state_hash(world));
}

RecordedPlay::RecordedPlay(Engine& engine, InputRouter& router, const Replay& replay)
    : engine_(engine), replay_(replay), router_(router), total_(replay.frame_count()) {}

void RecordedPlay::step() {
    if (done()) return;
    while (next_input_ < replay_.inputs.size() && replay_.inputs[next_input_].frame == frame_)
        router_.deliver(replay_.inputs[next_input_++].input);
    before_frame();
    const FrameRun& run = replay_.frames[run_];
    engine_.frame(run.seconds);
    if (++into_run_ == run.frames) {
        ++run_;
        into_run_ = 0;
    }
    ++frame_;
    if (frame_ % replay_.hash_period == 0 && !diverged_at_) {
        // With a period of 60, frame 60 checks hash 0 and frame 120 hash 1; a check beyond the
        // stored hashes is skipped.
        const std::size_t check = frame_ / replay_.hash_period - 1;
        if (check < replay_.hashes.size() && replay_.hashes[check] != state_hash(engine_.world()))
            diverged_at_ = frame_;
    }
}

}  // namespace korvalin::replay
