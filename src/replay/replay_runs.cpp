#include "replay/replay_runs.h"

#include <fmt/format.h>

#include <cstdio>
#include <random>

#include "battle/autoplay.h"
#include "replay/level_end.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "replay/replay_file.h"

namespace korvalin::replay {

namespace {
constexpr float kFrame = 1.0f / 60.0f;
// As the autoplay run: long enough for any level.
constexpr double kLevelLimit = 900;
}  // namespace

int run_replay_check(const std::filesystem::path& file, const std::filesystem::path& assets) {
    try {
        const Replay replay = read_replay_file(file, this_game_version());
        const CheckReport report = check_replay(replay, assets);
        std::printf("%s\n", report.text.c_str());
        return report.matches ? 0 : 1;
    } catch (const ReplayError& e) {
        std::fprintf(stderr, "korvalin: %s\n", e.what());
        return 1;
    }
}

int run_recorded_autoplay(const GameOptions& options, const std::filesystem::path& file) {
    Game game(find_assets(options.assets), options.save_dir, options.seed.value_or(std::random_device{}()));
    Engine& engine = game.engine();
    const int level = options.level.value_or(1);
    first_scene(engine.assets(), options);  // refuses a level the data folder does not have
    engine.set_time_scale(1);
    count_tutorial_done(engine);
    InputRouter router(engine);
    Recorder recorder(engine, router, level, true);
    LevelEnd end(engine.world());
    for (int n = 0; n < static_cast<int>(kLevelLimit * 60) && !end.ended(); ++n) recorder.frame(kFrame);
    const Replay replay = recorder.finish(end.result(), end.stars());
    try {
        write_replay_file(file, replay);
    } catch (const ReplayError& e) {
        std::fprintf(stderr, "korvalin: %s\n", e.what());
        return 1;
    }
    std::printf("%s, %d %s, %.1f s; replay %s (%zu bytes)\n", result_name(replay.result), replay.stars,
                replay.stars == 1 ? "star" : "stars", static_cast<double>(replay.frame_count()) * kFrame,
                file.string().c_str(), encode(replay).size());
    return 0;
}

}  // namespace korvalin::replay
