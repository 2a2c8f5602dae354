/*
 * Plays a recorded level again and judges whether it went as recorded. The Player constructor
 * refuses what it cannot play, puts the start state back, loads the scene and then attaches what
 * needs the loaded world. play_replay steps it until the recording runs out or the level ends and
 * compares the outcome with the recorded one, while matches go to play_match_replay. check_replay
 * does the same in a Game of its own on a temporary folder.
 */
#include "replay/player.h"

#include <fmt/format.h>

#include <optional>
#include <system_error>

#include "battle/autoplay.h"
#include "battle/object_names.h"
#include "game/game.h"
#include "platform/store/temp_folder.h"
#include "replay/match_player.h"
#include "replay/replay_file.h"
#include "replay/start_state.h"
#include "shell/scene_names.h"

namespace korvalin::replay {

Player::Player(Engine& engine, InputRouter& router, const Replay& replay) : RecordedPlay(engine, router, replay) {
    if (replay.kind == ReplayKind::Match)
        throw ReplayError("the replay is of a match: it plays in the match scene (MatchPlayer)");
    // The range test comes first, so scenes::Level is asked only for numbers from 1 to LevelCount.
    if (replay.level < 1 || replay.level > scenes::LevelCount ||
        !engine.assets().has_scene(scenes::Level(replay.level)))
        throw ReplayError(fmt::format("the replay is of level {}, which this game does not have", replay.level));
    // Must precede the load, since the level already reads saved values while it loads.
    restore_start(engine, replay);
    engine.scenes().load_now(scenes::Level(replay.level));
    if (replay.autoplay) engine.add_component<Autoplay>(engine.create_object(std::string(names::AutoplayDriver)));
    end_.emplace(engine.world());
}

CheckReport play_replay(Engine& engine, const Replay& replay) {
    if (replay.kind == ReplayKind::Match) return play_match_replay(engine, replay);
    CheckReport report;
    InputRouter router(engine);
    Player player(engine, router, replay);
    while (!player.done()) {
        player.step();
        // A level that ends early stops here, leaving report.frames below the recorded count.
        if (player.level_end().ended()) break;
    }
    report.result = player.level_end().result();
    report.stars = player.level_end().stars();
    report.frames = player.frame();
    report.diverged_at = player.diverged_at();
    const bool ended_as_recorded = report.result == replay.result && report.stars == replay.stars &&
                                   report.frames == replay.frame_count();
    // An earlier failed state check keeps its frame. Otherwise a recording of 1022 frames whose
    // play ends after 1000 is reported as diverging at 1000.
    if (!report.diverged_at && !ended_as_recorded) report.diverged_at = report.frames;
    report.matches = !report.diverged_at;
    const std::string reached = fmt::format("level {}: {}, {} {} after {} frames", replay.level,
                                            result_name(report.result), report.stars,
                                            report.stars == 1 ? "star" : "stars", report.frames);
    if (report.matches) {
        report.text = reached + ", as recorded";
    } else {
        report.text = fmt::format("{}; the recording has {}, {} {} after {} frames; it diverges at frame {}", reached,
                                  result_name(replay.result), replay.stars, replay.stars == 1 ? "star" : "stars",
                                  replay.frame_count(), *report.diverged_at);
    }
    return report;
}

CheckReport check_replay(const Replay& replay, const std::filesystem::path& assets) {
    // The check's own save file, in a folder removed with what is in it.
    std::optional<TempFolder> folder;
    try {
        folder.emplace("korvalin-replay");
    } catch (const std::system_error& e) {
        throw ReplayError(e.what());
    }
    // Declared after the folder, so the game is destroyed before the folder it saves in.
    Game game(assets, folder->path(), replay.seed);
    game.engine().log().set_echo(false);
    return play_replay(game.engine(), replay);
}

}  // namespace korvalin::replay
