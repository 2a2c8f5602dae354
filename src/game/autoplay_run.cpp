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
    Game game(find_assets(options.assets), options.save_dir, options.seed.value_or(std::random_device{}()));
    Engine& engine = game.engine();
    first_scene(engine.assets(), options);  // refuses a level the data folder does not have
    const LevelOutcome outcome = play_level(engine, options.level.value_or(1), kLevelLimit);
    std::printf("%s\n", describe(outcome).c_str());
    return 0;
}

}  // namespace korvalin
