#pragma once
// A replay being played, frame by frame: a level's (Player) or a match's
// (MatchPlayer). The game's replay desk plays either through this.
#include <cstdint>
#include <optional>

#include "replay/replay.h"

namespace korvalin::replay {

class Playback {
public:
    virtual ~Playback() = default;

    // Runs the next recorded frame with what came in it.
    virtual void step() = 0;
    virtual bool done() const = 0;
    virtual std::uint64_t frame() const = 0;
    // The recorded length of the next frame (0 once done).
    virtual float next_frame_seconds() const = 0;
    // The first recorded state check this play did not agree with.
    virtual std::optional<std::uint64_t> diverged_at() const = 0;
    // The end reached so far: Unfinished while it goes on.
    virtual Result result() const = 0;
    virtual int stars() const = 0;
};

}  // namespace korvalin::replay
