/*
 * Carries out the replay commands: checking a file, exporting a kept one, loading one to watch,
 * and recording a level played by autoplay. The run_ functions return an exit code, 0 or 1. Files
 * pass through read_replay_file and write_replay_file, and a ReplayError from them is caught here
 * and printed to stderr. run_recorded_autoplay gets its replay from play_level_recorded and then
 * writes it.
 */
#include "replay/replay_runs.h"

#include <fmt/format.h>

#include <cstdio>
#include <random>

#include "battle/autoplay.h"
#include "platform/store/save_store.h"
#include "replay/level_end.h"
#include "replay/match_player.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "replay/replay_file.h"
#include "replay/replay_shelf.h"
#include "shell/scene_names.h"

namespace korvalin::replay {

namespace {
// At this step kLevelLimit comes to 54000 frames, half of the kMaxFrames that decode accepts.
constexpr float kFrame = 1.0f / 60.0f;
// As the autoplay run: long enough for any level.
constexpr double kLevelLimit = 900;
}  // namespace

int run_replay_check(const std::filesystem::path& file, const std::filesystem::path& assets) {
    try {
        const Replay replay = read_replay_file(file, this_game_version());
        const CheckReport report = check_replay(replay, assets);
        std::printf("%s\n", report.text.c_str());
        // A replay that was read but does not match gives 1, the same code as one that could not
        // be read; only the printed text tells them apart.
        return report.matches ? 0 : 1;
    } catch (const ReplayError& e) {
        std::fprintf(stderr, "korvalin: %s\n", e.what());
        return 1;
    }
}

int run_export_replay(const std::filesystem::path& save_dir, const std::filesystem::path& target) {
    std::filesystem::path dir = save_dir;
    // An empty folder means none was given, so the per-user one is used if there is one.
    if (dir.empty()) {
        const auto per_user = default_save_dir();
        if (!per_user) {
            std::fprintf(stderr,
                         "korvalin: no save folder: neither XDG_DATA_HOME nor HOME is set; give --save-dir DIR\n");
            return 1;
        }
        dir = *per_user;
    }
    const std::filesystem::path folder = replays_folder(dir);
    const std::vector<std::filesystem::path> kept = kept_replays(folder);
    if (kept.empty()) {
        std::fprintf(stderr, "korvalin: no replays are kept in %s yet: play a level or a match first\n",
                     folder.string().c_str());
        return 1;
    }
    try {
        // Decoded and encoded again instead of copied, so a damaged file is refused and a format 1
        // replay comes out in the current format.
        const Replay replay = read_replay_file(kept.back(), this_game_version());
        write_replay_file(target, replay);
        const std::string played = replay.kind == ReplayKind::Match
                                       ? fmt::format("{}: {}", match_title(replay), result_name(replay.result))
                                       : fmt::format("level {}: {}, {} {}", replay.level, result_name(replay.result),
                                                     replay.stars, replay.stars == 1 ? "star" : "stars");
        std::printf("%s after %llu frames; replay %s (%zu bytes)\n", played.c_str(),
                    static_cast<unsigned long long>(replay.frame_count()), target.string().c_str(),
                    encode(replay).size());
        return 0;
    } catch (const ReplayError& e) {
        std::fprintf(stderr, "korvalin: %s\n", e.what());
        return 1;
    }
}

std::optional<Replay> replay_to_watch(const std::filesystem::path& file) {
    try {
        Replay replay = read_replay_file(file, this_game_version());
        // Returned before the level test, because decode sets a match's level to 0 and the test
        // would refuse it.
        if (replay.kind == ReplayKind::Match) return replay;
        if (replay.level < 1 || replay.level > scenes::LevelCount)
            throw ReplayError(fmt::format("the replay is of level {}, which this game does not have", replay.level));
        return replay;
    } catch (const ReplayError& e) {
        std::fprintf(stderr, "korvalin: %s\n", e.what());
        return std::nullopt;
    }
}

// Plays until the level ends or `limit` seconds of game time have passed since the call; a limit
// of 0 records no frames. The replay is finished either way, and outcome.ended tells the two
// apart.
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
    // A seed in the options gives a repeatable choice; without one it is drawn at random.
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
    // Success means that the replay was written: a level that was lost or ran out of time still
    // gives 0.
    return 0;
}

}  // namespace korvalin::replay
