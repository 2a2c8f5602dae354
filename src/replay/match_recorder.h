#pragma once
// Records the online matches one of the two devices plays. Made before the
// match scene loads (in the lobby, or for the whole run), it waits for the
// scene: from the moment the match scene is built it keeps what the scene
// reads and is handed (the saved values, the room client's session, the seed
// and clocks, the router's inputs, the room service's events by frame) until
// the match is over or its scene is left; then it waits for the next match.
// Call its frame in place of the engine's.
#include <cstdint>
#include <optional>

#include "platform/core/engine.h"
#include "platform/sdl/input_router.h"
#include "replay/input_log.h"
#include "replay/match_end.h"
#include "replay/replay.h"
#include "replay/saved_values.h"

namespace korvalin::replay {

class MatchRecorder {
public:
    MatchRecorder(Engine& engine, InputRouter& router);
    // For the match scene the scene manager is loading in the game itself:
    // made once the scene before is gone and before the match is built (the
    // scene manager's build observer); it records this match only, and its
    // maker says when the scene is left (scene_left).
    struct MatchBeingLoaded {};
    MatchRecorder(Engine& engine, InputRouter& router, MatchBeingLoaded);
    ~MatchRecorder();
    MatchRecorder(const MatchRecorder&) = delete;
    MatchRecorder& operator=(const MatchRecorder&) = delete;

    // Runs one frame of the engine and records it while the match runs.
    void frame(float real_seconds);
    bool recording() const { return recording_; }
    // The frames of the match recorded so far.
    std::uint64_t frames() const { return frames_; }
    // The last match's recording, once it is over (it ends on the frame the
    // match did); also kept as the game's last match (last_match.h).
    const std::optional<Replay>& finished() const { return finished_; }
    // The match's scene is being replaced: a recording still going on ends where it was left.
    void scene_left() {
        if (recording_) finish();
    }
    // The router it listens to is gone: it is not to be told to stop.
    void router_gone() { router_ = nullptr; }

private:
    void begin();
    void finish();
    void stop_listening();

    Engine& engine_;
    int build_observer_ = 0;  // the scene manager's key for this one
    InputRouter* router_;
    bool recording_ = false;
    Replay replay_;
    std::uint64_t frames_ = 0;
    std::uint64_t begun_ = 0;  // matches begun: one that begins during a frame counts from the next
    std::optional<SavedReads> reads_;
    InputLog inputs_;
    std::optional<MatchEnd> end_;
    std::optional<Replay> finished_;
};

}  // namespace korvalin::replay
