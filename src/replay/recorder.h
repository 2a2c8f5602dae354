#pragma once
// Records one level as it is played. It loads the level itself, so it sees
// the world as the scene before left it and every saved value the level
// reads from its first Awake on; then call its frame in place of the
// engine's while the level runs.
#include <cstdint>
#include <optional>

#include "platform/core/engine.h"
#include "platform/sdl/input_router.h"
#include "replay/input_log.h"
#include "replay/replay.h"
#include "replay/saved_values.h"

namespace korvalin::replay {

class Recorder {
public:
    // Clears the scene, starts the level's own random sequence on a seed
    // drawn from the game's (so the recording starts from a seed it can
    // keep), loads the level (with the autoplay on the player's side if
    // asked), and listens to the store and to the router until it is
    // finished or destroyed. Throws LoadError as a scene load does.
    Recorder(Engine& engine, InputRouter& router, int level, bool autoplay = false);
    // For a level the scene manager is loading in the game itself: made once
    // the scene before is gone and before the level is built (the scene
    // manager's build observer); the recorder loads nothing.
    struct LevelBeingLoaded {};
    Recorder(Engine& engine, InputRouter& router, int level, LevelBeingLoaded);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Runs one frame of the engine and records it.
    void frame(float real_seconds);
    // Records a frame the caller has run.
    void frame_ran(float real_seconds);
    std::uint64_t frames() const { return frames_; }

    // The recording, ending with the level's result; the recorder stops listening.
    Replay finish(Result result, int stars);
    // The router it listens to is gone: it is not to be told to stop.
    void router_gone() { router_ = nullptr; }

private:
    Engine& engine_;
    InputRouter* router_;
    Replay replay_;
    std::uint64_t frames_ = 0;
    std::optional<SavedReads> reads_;
    InputLog inputs_;
    bool listening_ = true;

    void keep_start();
    void stop_listening();
};

}  // namespace korvalin::replay
