// korvalin: the game, in a window or headless.
#include <fmt/format.h>

#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/command_line.h"
#include "game/game.h"
#include "platform/cli/program_cli.h"
#include "platform/net/enet_room_client.h"
#include "platform/sdl/window_layer.h"
#include "replay/replay_desk.h"
#include "replay/replay_runs.h"
#include "server/embedded_room_service.h"
#include "shell/scene_names.h"

namespace {

// Set by SIGINT/SIGTERM during a headless run; a signal handler can reach nothing else.
volatile std::sig_atomic_t stop_requested = 0;

void request_stop(int) { stop_requested = 1; }

// A headless match that has not ended by then has lost its opponent for good.
constexpr double kMatchAutoplayLimitSeconds = 600;

int run(korvalin::app::CommandLine& line) {
    korvalin::GameOptions& options = line.game;
    // With no room service on this machine, the game hosts one itself.
    options.room_service.embedded_service = korvalin::server::embedded_room_service();
    options.room_transport = korvalin::net::make_enet_room_client;
    if (!line.export_replay.empty()) return korvalin::replay::run_export_replay(options.save_dir, line.export_replay);
    if (!line.replay.empty() && options.headless)
        return korvalin::replay::run_replay_check(line.replay, korvalin::find_assets(options.assets));
    // A replay to watch is read first: a file that cannot be played opens no window.
    std::optional<korvalin::replay::Replay> to_watch;
    if (!line.replay.empty()) {
        to_watch = korvalin::replay::replay_to_watch(line.replay);
        if (!to_watch) return korvalin::cli::kExitFailure;
    }
    if (options.autoplay && options.headless && !line.record.empty())
        return korvalin::replay::run_recorded_autoplay(options, line.record);
    if (options.autoplay && options.headless && !options.room.empty()) {
        std::signal(SIGINT, request_stop);
        std::signal(SIGTERM, request_stop);
        options.interrupted = [] { return stop_requested != 0; };
        return korvalin::run_match_autoplay(options, kMatchAutoplayLimitSeconds);
    }
    if (options.autoplay && options.headless) return korvalin::run_autoplay(options);
    if (options.headless) {
        std::signal(SIGINT, request_stop);
        std::signal(SIGTERM, request_stop);
        options.interrupted = [] { return stop_requested != 0; };
        if (options.frames == 0)
            std::fprintf(stderr, "korvalin: running headless in real time until stopped (Ctrl+C); "
                                 "--frames N runs N frames and ends\n");
        return korvalin::run_game(options);
    }
    // The window system starts first, so a machine without a display hears so at once.
    std::string error;
    const auto video = korvalin::sdl::load_window_layer(error);
    if (!video) {
        std::fprintf(stderr, "korvalin: %s; play without a window with --headless\n", error.c_str());
        return korvalin::cli::kExitFailure;
    }
    if (!video->available()) {
        std::fprintf(stderr,
                     "korvalin: no display to open a window on (%s); run it under a virtual display with "
                     "xvfb-run -a korvalin ..., or play without a window with --headless\n",
                     video->error().c_str());
        return korvalin::cli::kExitFailure;
    }
    // The player's levels and matches are recorded, and watched again, in the window.
    options.prepare = [&to_watch](korvalin::Game& game) {
        korvalin::replay::ReplayDesk& desk = korvalin::replay::install_replay_desk(game);
        if (!to_watch) return;
        const bool match = to_watch->kind == korvalin::replay::ReplayKind::Match;
        const std::string scene = match ? std::string(korvalin::scenes::Match)
                                        : korvalin::scenes::Level(to_watch->level);
        if (!game.engine().assets().has_scene(scene))
            throw std::runtime_error(match ? std::string("the replay is of a match, and this game has no match scene")
                                           : fmt::format("the replay is of level {}, which this game does not have",
                                                         to_watch->level));
        desk.watch(std::move(*to_watch));
    };
    if (to_watch) options.scene = std::string(korvalin::scenes::Menu);
    return korvalin::run_game(options, [&](korvalin::Engine& engine) { return video->run(engine, line.window); });
}

}  // namespace

int main(int argc, char** argv) {
    korvalin::cli::fail_writes_past_the_file_size_limit();
    korvalin::app::CommandLine line;
    if (auto done = korvalin::app::read_command_line(argc, argv, line)) return *done;
    try {
        return run(line);
    } catch (const korvalin::UnknownScene& e) {
        std::fprintf(stderr, "korvalin: %s\n", e.what());
        return korvalin::cli::kExitUsage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvalin: %s\n", e.what());
        return korvalin::cli::kExitFailure;
    }
}
