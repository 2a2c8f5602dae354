// The headless autoplay run: one level played by the autoplay against the
// level's enemy tower, with the player's tower as the store has it.
#include <cstdio>
#include <random>

#include "battle/autoplay.h"
#include "game/game.h"
#include "shell/level_scenes.h"
#include "shell/scene_names.h"

namespace korvalin {

namespace {
// Long enough for any level; a level still running then counts as lost.
constexpr double kLevelLimit = 900;
}  // namespace

int run_autoplay(const GameOptions& options) {
    const std::uint64_t seed = options.seed ? options.seed : std::random_device{}();
    Game game(find_assets(options.assets), options.save_dir, seed);
    Engine& engine = game.engine();
    if (!engine.assets().has_scene(scenes::Level(options.level))) {
        std::fprintf(stderr, "korvalin: there is no level %d\n", options.level);
        return 2;
    }
    const LevelOutcome outcome = play_level(engine, options.level, kLevelLimit);
    std::printf("%s\n", describe(outcome).c_str());
    return 0;
}

}  // namespace korvalin
