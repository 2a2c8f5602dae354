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

RecordedLevel play_level_recorded(Engine& engine, int number, double limit) {
    engine.set_time_scale(1);
    count_tutorial_done(engine);
    InputRouter router(engine);
    Recorder recorder(engine, router, number, true);
    LevelEnd end(engine.world());
    const double start = engine.time().game;
    while (engine.time().game - start < limit && !end.ended()) recorder.frame(kFrame);
    RecordedLevel out;
    out.outcome.ended = end.ended();
    out.outcome.won = end.result() == Result::Won;
    out.outcome.stars = end.stars();
    out.outcome.seconds = engine.time().game - start;
    out.replay = recorder.finish(end.result(), end.stars());
    return out;
}

int run_recorded_autoplay(const GameOptions& options, const std::filesystem::path& file) {
    Game game(find_assets(options.assets), options.save_dir, options.seed.value_or(std::random_device{}()));
    Engine& engine = game.engine();
    first_scene(engine.assets(), options);  // refuses a level the data folder does not have
    const RecordedLevel played = play_level_recorded(engine, options.level.value_or(1), kLevelLimit);
    try {
        write_replay_file(file, played.replay);
    } catch (const ReplayError& e) {
        std::fprintf(stderr, "korvalin: %s\n", e.what());
        return 1;
    }
    std::printf("%s; replay %s (%zu bytes)\n", describe(played.outcome).c_str(), file.string().c_str(),
                encode(played.replay).size());
    return 0;
}

}  // namespace korvalin::replay
