// The headless autoplay run: one level played by the autoplay against the
// level's enemy tower, with the player's tower as the store has it.
#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>
#include <thread>

#include "battle/autoplay.h"
#include "battle/object_names.h"
#include "game/game.h"
#include "multiplayer/match_autoplay.h"
#include "multiplayer/match_multiplayer.h"
#include "shell/level_scenes.h"
#include "shell/scene_names.h"

namespace korvalin {

namespace {
// Long enough for any level; a level still running then counts as lost.
constexpr double kLevelLimit = 900;
// Frames a finished match stays on the screen before the run ends.
constexpr int kResultFrames = 120;
}  // namespace

int run_autoplay(const GameOptions& options) {
    Game game(find_assets(options.assets), options.save_dir, options.seed.value_or(std::random_device{}()));
    Engine& engine = game.engine();
    first_scene(engine.assets(), options);  // refuses a level the data folder does not have
    const LevelOutcome outcome = play_level(engine, options.level.value_or(1), kLevelLimit);
    std::printf("%s\n", describe(outcome).c_str());
    return 0;
}

int run_match_autoplay(const GameOptions& options, double limit_seconds) {
    const std::unique_ptr<Game> game = start_game(options);
    Engine& engine = game->engine();
    const GameObject* driver = engine.world().find(names::AutoplayDriver);
    const auto* autoplay = driver ? driver->get<MatchAutoplay>() : nullptr;
    if (!autoplay) throw std::logic_error("the match autoplay was not started");
    // The opponent plays in real time: so does this copy, one frame each 1/60 s.
    constexpr float kFrame = 1.0f / 60.0f;
    const auto frame_length = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(kFrame));
    const auto start = std::chrono::steady_clock::now();
    const auto limit = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                   std::chrono::duration<double>(limit_seconds));
    auto next = start;
    const auto frame = [&] {
        engine.frame(kFrame);
        next += frame_length;
        const auto now = std::chrono::steady_clock::now();
        if (next < now) next = now;
        std::this_thread::sleep_until(next);
    };
    while (!autoplay->finished_match()) {
        if (std::chrono::steady_clock::now() >= limit || (options.interrupted && options.interrupted())) {
            std::printf("match not over after %.0f s (scene %s)\n",
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                        engine.scenes().active_name().c_str());
            return 1;
        }
        frame();
    }
    // The result panel stays a moment, as for a player reading it: the
    // result this copy sent goes out before the connection closes.
    for (int n = 0; n < kResultFrames; ++n) frame();
    const MatchMultiplayer& match = *autoplay->finished_match();
    std::printf("match %s: %s\n", match.won() ? "won" : match.lost() ? "lost" : "over", match.why().c_str());
    return 0;
}

}  // namespace korvalin
