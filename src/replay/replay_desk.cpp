#include "replay/replay_desk.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "battle/object_names.h"
#include "platform/physics/physics.h"
#include "platform/store/save_store.h"
#include "replay/match_player.h"
#include "replay/player.h"
#include "replay/replay_file.h"
#include "shell/level_scenes.h"
#include "shell/scene_names.h"

namespace korvalin::replay {

namespace {
// "level 3, won, 3 stars after 1022 frames", `match in room "duel" against "Bo", won after 2410 frames`
std::string describe(const Replay& replay) {
    if (replay.kind == ReplayKind::Match)
        return fmt::format("{}, {} after {} frames", match_title(replay), result_name(replay.result),
                           replay.frame_count());
    return fmt::format("level {}, {}, {} {} after {} frames", replay.level, result_name(replay.result), replay.stars,
                       replay.stars == 1 ? "star" : "stars", replay.frame_count());
}
}  // namespace

ReplayDesk::ReplayDesk(Engine& engine, std::filesystem::path replays_folder)
    : engine_(engine), shelf_(std::move(replays_folder), engine.log()), idle_router_(engine) {
    engine.set_frame_taker(this);
    build_observer_ = engine.scenes().add_build_observer([this](const std::string& scene) { scene_building(scene); });
}

ReplayDesk::~ReplayDesk() {
    engine_.set_frame_taker(nullptr);
    engine_.scenes().remove_build_observer(build_observer_);
    forget_router_if_gone();
    if (watch_) end_watch(false);
    // The game ends inside a level: kept as it went so far. (A match cut off
    // so is not: the game's services, where it would go, are being taken down.)
    if (recorder_) finish_recording(Result::Unfinished, 0);
    match_recorder_.reset();
    retired_match_recorder_.reset();
    retired_recorder_.reset();
    retired_watch_.reset();
}

// A router that went away (the window closed) is not to be told anything.
void ReplayDesk::forget_router_if_gone() {
    if (!recorder_router_ || recorder_router_ == &idle_router_ || player_router(engine_) == recorder_router_) return;
    if (recorder_) recorder_->router_gone();
    if (match_recorder_) match_recorder_->router_gone();
    recorder_router_ = nullptr;
}

void ReplayDesk::confine_player(ObjectRef canvas) {
    if (InputRouter* router = player_router(engine_)) router->confine_to(canvas);
}

// ---- recording -------------------------------------------------------------

void ReplayDesk::scene_building(const std::string& scene) {
    if (own_load_) return;
    // The replay's scene is gone: the player's game comes back.
    if (watch_) end_watch(true);
    // A level left before its end is kept as it went so far.
    if (recorder_) finish_recording(Result::Unfinished, 0);
    if (match_recorder_) finish_match_recording(true);
    if (const auto level = level_number(scene)) start_recording(*level);
    else if (scene == scenes::Match && !autoplay_plays()) start_match_recording();
}

void ReplayDesk::start_recording(int level) {
    forget_router_if_gone();
    InputRouter* router = player_router(engine_);
    recorder_router_ = router ? router : &idle_router_;
    recorder_ = std::make_unique<Recorder>(engine_, *recorder_router_, level, Recorder::LevelBeingLoaded{});
    level_end_.reset();  // found once the level is built
}

void ReplayDesk::finish_recording(Result result, int stars) {
    forget_router_if_gone();
    Replay replay = recorder_->finish(result, stars);
    // Its frame() may still be running (a scene left inside the frame).
    retired_recorder_ = std::move(recorder_);
    level_end_.reset();
    keep(replay);
}

void ReplayDesk::keep(const Replay& replay) {
    if (replay.frame_count() == 0) return;
    if (const auto file = shelf_.keep(replay))
        engine_.log().debug(fmt::format("replay kept: {} ({})", describe(replay), file->filename().string()));
    last_ = replay;
}

void ReplayDesk::start_match_recording() {
    forget_router_if_gone();
    InputRouter* router = player_router(engine_);
    recorder_router_ = router ? router : &idle_router_;
    match_recorder_ = std::make_unique<MatchRecorder>(engine_, *recorder_router_, MatchRecorder::MatchBeingLoaded{});
    match_kept_ = false;
}

void ReplayDesk::finish_match_recording(bool scene_left) {
    forget_router_if_gone();
    if (scene_left) match_recorder_->scene_left();
    if (match_recorder_->finished() && !match_kept_) {
        match_kept_ = true;
        keep(*match_recorder_->finished());
    }
    // Its frame() may still be running (the scene left inside the frame).
    if (scene_left) retired_match_recorder_ = std::move(match_recorder_);
}

// What the autoplay plays (a level or a match) is not the player's: not kept.
bool ReplayDesk::autoplay_plays() const { return engine_.world().find(names::AutoplayDriver) != nullptr; }

void ReplayDesk::record_match_frame(float real_seconds) {
    MatchRecorder* recorder = match_recorder_.get();
    recorder->frame(real_seconds);
    if (match_recorder_.get() == recorder && !recorder->recording()) finish_match_recording(false);
}

void ReplayDesk::record_frame(float real_seconds) {
    if (!level_end_) {
        // The autoplay's driver of a level is made after the level loads: seen on its first frame.
        if (autoplay_plays()) {
            forget_router_if_gone();
            recorder_->finish(Result::Unfinished, 0);
            recorder_.reset();
            engine_.frame(real_seconds);
            return;
        }
        level_end_.emplace(engine_.world());
    }
    Recorder* recorder = recorder_.get();
    recorder->frame(real_seconds);
    if (recorder_.get() != recorder) return;
    if (level_end_ && level_end_->ended()) finish_recording(level_end_->result(), level_end_->stars());
    // A level left standing longer than a replay may last is kept as it went so far.
    else if (recorder->frames() >= kMaxFrames) finish_recording(Result::Unfinished, 0);
}

// ---- watching --------------------------------------------------------------

bool ReplayDesk::can_watch_again() const {
    if (watch_) return true;
    if (!last_ || last_->result == Result::Unfinished) return false;
    const std::string& scene = engine_.scenes().active_name();
    // The match scene's panel plays the match just played there.
    if (last_->kind == ReplayKind::Match) return scene == scenes::Match && match_kept_;
    return level_number(scene) == last_->level;
}

void ReplayDesk::watch_again() {
    if (watch_) requested_.emplace(watch_->replay, watch_->from_file);
    else if (last_) requested_.emplace(*last_, false);
}

void ReplayDesk::watch(Replay replay) { requested_.emplace(std::move(replay), true); }

void ReplayDesk::set_paused(bool paused) {
    if (watch_) watch_->paused = paused;
}

void ReplayDesk::set_speed(int speed) {
    if (!watch_) return;
    watch_->speed = speed >= 4 ? 4 : speed >= 2 ? 2 : 1;
    watch_->paused = false;
}

void ReplayDesk::leave() {
    if (!watch_) return;
    if (watch_->from_file) {
        engine_.set_time_scale(1);
        engine_.scenes().load(std::string(scenes::Menu));
    } else {
        watch_->to_end = true;
        watch_->paused = false;
    }
}

void ReplayDesk::start_watch() {
    auto [replay, from_file] = std::move(*requested_);
    requested_.reset();
    if (recorder_) finish_recording(Result::Unfinished, 0);
    if (match_recorder_) finish_match_recording(true);
    // Watching again from a replay's own end: the player's game is already put aside.
    std::unique_ptr<Watch> w;
    if (watch_) {
        w = std::move(watch_);
        w->player.reset();
        w->router.reset();
        w->over = w->paused = w->to_end = false;
        w->speed = 1;
        w->due_seconds = 0;
        w->scratch.reset();
        w->scratch_folder.reset();
    } else {
        w = std::make_unique<Watch>();
        w->players_store = engine_.has_store() ? &engine_.store() : nullptr;
        w->time = engine_.time();
        w->physics_pending = engine_.physics().pending_time();
        w->clock = engine_.services().clock.setting();
        w->resume_seed = engine_.random().draw_seed();
    }
    w->replay = std::move(replay);
    w->from_file = from_file;
    if (w->replay.kind == ReplayKind::Match && !w->live_rooms) {
        // The match is over: its room and connection are left, and the
        // replay plays against its recording (see MatchPlayer).
        net::RoomService& rooms = net::room_service(engine_.services());
        if (net::RoomClient* live = rooms.existing_client(); live && live->state() != net::ClientState::Disconnected)
            live->disconnect();
        w->live_rooms = rooms.factory();
    }
    try {
        w->scratch_folder.emplace("korvalin-replay");
        w->scratch = std::make_unique<SaveStore>(w->scratch_folder->path(), engine_.log());
    } catch (const std::exception& e) {
        give_up(std::move(w), fmt::format("no scratch save for it ({})", e.what()));
        return;
    }
    engine_.set_store(w->scratch.get());
    // The recorded object ids need a world without objects: what outlives
    // scenes (the music manager) goes too, and is made again afterwards.
    for (GameObject* root : engine_.world().roots()) root->set_survives_scene_load(false);
    w->router = std::make_unique<InputRouter>(engine_);
    own_load_ = true;
    try {
        if (w->replay.kind == ReplayKind::Match)
            w->player = std::make_unique<MatchPlayer>(engine_, *w->router, w->replay);
        else w->player = std::make_unique<Player>(engine_, *w->router, w->replay);
    } catch (const std::exception& e) {
        own_load_ = false;
        give_up(std::move(w), e.what());
        return;
    }
    own_load_ = false;
    watch_ = std::move(w);
    GameObject* hud = engine_.world().find(names::ReplayHud);
    watch_->router->pass_over(hud);
    confine_player(hud);
}

void ReplayDesk::give_up(std::unique_ptr<Watch> watch, const std::string& why) {
    engine_.log().error(fmt::format("cannot play the replay: {}", why));
    watch_ = std::move(watch);
    end_watch(true);
    engine_.set_time_scale(1);
    engine_.scenes().load(std::string(scenes::Menu));
}

void ReplayDesk::play_frame(float real_seconds) {
    Watch* w = watch_.get();
    w->real_seconds += static_cast<double>(real_seconds);
    ++w->frames;
    if (w->over) {
        engine_.frame(real_seconds);  // the level's end goes on: its panel, then the freeze
        return;
    }
    if (w->paused) return;
    if (w->to_end) {
        while (watch_.get() == w && !w->player->done()) w->player->step();
    } else {
        // The recorded frames at their own pace (times the speed), whatever the display's rate.
        constexpr double kMostOwed = 0.25;
        w->due_seconds = std::min(w->due_seconds + static_cast<double>(real_seconds) * w->speed, kMostOwed * w->speed);
        while (watch_.get() == w && !w->player->done()) {
            const double next = w->player->next_frame_seconds();
            if (next > w->due_seconds) break;
            w->due_seconds -= next;
            w->player->step();
        }
    }
    if (watch_.get() != w || !w->player->done()) return;
    w->over = true;
    // Said in the log, as the headless check says it.
    const bool as_recorded = !w->player->diverged_at() && w->player->result() == w->replay.result &&
                             w->player->stars() == w->replay.stars;
    if (as_recorded) engine_.log().debug(fmt::format("replay watched: {}, as recorded", describe(w->replay)));
    else
        engine_.log().warning(fmt::format("replay watched: {}; it diverges at frame {}", describe(w->replay),
                                          w->player->diverged_at().value_or(w->player->frame())));
    // The player's own replay ends on the level's own end panel, which takes taps again.
    if (!w->from_file) confine_player({});
}

void ReplayDesk::end_watch(bool in_game) {
    Watch& w = *watch_;
    confine_player({});
    engine_.set_store(w.players_store);
    // The scene is gone: nothing waits on the replay's time any more.
    GameTime& time = engine_.time();
    time.game = w.time.game;
    time.real = w.time.real + w.real_seconds;
    time.frame = w.time.frame + w.frames;
    engine_.physics().set_pending_time(w.physics_pending);
    engine_.services().clock.restore(w.clock);
    engine_.random().seed(w.resume_seed);
    if (in_game) make_music_manager_if_missing(engine_);
    // The recorded room client gives way: the next use makes a live one.
    if (in_game && w.live_rooms) net::room_service(engine_.services()).set_factory(std::move(*w.live_rooms));
    // The Player may be inside its step: taken apart after the frame.
    retired_watch_ = std::move(watch_);
}

void ReplayDesk::take_frame(float real_seconds) {
    if (requested_) start_watch();
    if (watch_) play_frame(real_seconds);
    else if (recorder_) record_frame(real_seconds);
    else if (match_recorder_ && match_recorder_->recording()) record_match_frame(real_seconds);
    else engine_.frame(real_seconds);
    if (retired_watch_) {
        retired_watch_->player.reset();
        retired_watch_->router.reset();
        retired_watch_.reset();
    }
    retired_recorder_.reset();
    retired_match_recorder_.reset();
}

ReplayDesk& install_replay_desk(Game& game) {
    const std::filesystem::path folder = replays_folder(game.store().file_path().parent_path());
    auto desk = std::make_unique<ReplayDesk>(game.engine(), folder);
    ReplayDesk& installed = *desk;
    game.engine().services().game.add<ReplayTheatre>(std::move(desk));
    return installed;
}

}  // namespace korvalin::replay
