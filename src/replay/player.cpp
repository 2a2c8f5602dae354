#include "replay/player.h"

#include <fmt/format.h>

#include <optional>
#include <system_error>

#include "battle/autoplay.h"
#include "battle/object_names.h"
#include "game/game.h"
#include "platform/physics/physics.h"
#include "platform/store/save_store.h"
#include "platform/store/temp_folder.h"
#include "replay/match_player.h"
#include "replay/replay_file.h"
#include "replay/state_hash.h"
#include "shell/scene_names.h"

namespace korvalin::replay {

namespace {

void put_saved_values(SaveStore& store, const Replay& replay) {
    for (const SavedKey& k : replay.saved) {
        switch (k.type) {
            case StoredType::Int: store.WriteInt(k.key, k.int_value); break;
            case StoredType::Float: store.WriteFloat(k.key, k.float_value); break;
            case StoredType::Bool: store.WriteBool(k.key, k.bool_value); break;
            case StoredType::Text: store.WriteText(k.key, k.text_value); break;
        }
    }
}

}  // namespace

Player::Player(Engine& engine, InputRouter& router, const Replay& replay)
    : engine_(engine), router_(router), replay_(replay), total_(replay.frame_count()) {
    if (replay.kind == ReplayKind::Match)
        throw ReplayError("the replay is of a match: it plays in the match scene (MatchPlayer)");
    if (replay.level < 1 || replay.level > scenes::LevelCount ||
        !engine.assets().has_scene(scenes::Level(replay.level)))
        throw ReplayError(fmt::format("the replay is of level {}, which this game does not have", replay.level));
    put_saved_values(engine.store(), replay);
    engine.clear_scene();
    engine.physics().restart_if_empty();
    try {
        engine.world().restore_id_allocation(replay.ids);
    } catch (const std::exception& e) {
        throw ReplayError(e.what());
    }
    engine.services().clock.set(replay.clock);
    GameTime& time = engine.time();
    time.game = replay.game_time;
    time.real = replay.real_time;
    time.frame = replay.start_frame;
    engine.set_time_scale(replay.time_scale);
    engine.physics().set_pending_time(replay.physics_pending);
    engine.random().seed(replay.seed);
    engine.scenes().load_now(scenes::Level(replay.level));
    if (replay.autoplay) engine.add_component<Autoplay>(engine.create_object(std::string(names::AutoplayDriver)));
    end_.emplace(engine.world());
}

void Player::step() {
    if (done()) return;
    while (next_input_ < replay_.inputs.size() && replay_.inputs[next_input_].frame == frame_)
        router_.deliver(replay_.inputs[next_input_++].input);
    const FrameRun& run = replay_.frames[run_];
    engine_.frame(run.seconds);
    if (++into_run_ == run.frames) {
        ++run_;
        into_run_ = 0;
    }
    ++frame_;
    if (frame_ % replay_.hash_period == 0 && !diverged_at_) {
        const std::size_t check = frame_ / replay_.hash_period - 1;
        if (check < replay_.hashes.size() && replay_.hashes[check] != state_hash(engine_.world()))
            diverged_at_ = frame_;
    }
}

CheckReport play_replay(Engine& engine, const Replay& replay) {
    if (replay.kind == ReplayKind::Match) return play_match_replay(engine, replay);
    CheckReport report;
    InputRouter router(engine);
    Player player(engine, router, replay);
    while (!player.done()) {
        player.step();
        if (player.level_end().ended()) break;
    }
    report.result = player.level_end().result();
    report.stars = player.level_end().stars();
    report.frames = player.frame();
    report.diverged_at = player.diverged_at();
    const bool ended_as_recorded = report.result == replay.result && report.stars == replay.stars &&
                                   report.frames == replay.frame_count();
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
    if (replay.kind == ReplayKind::Match) return check_match_replay(replay, assets);
    // The check's own save file, in a folder removed with what is in it.
    std::optional<TempFolder> folder;
    try {
        folder.emplace("korvalin-replay");
    } catch (const std::system_error& e) {
        throw ReplayError(e.what());
    }
    Game game(assets, folder->path(), replay.seed);
    game.engine().log().set_echo(false);
    return play_replay(game.engine(), replay);
}

}  // namespace korvalin::replay
