// korvalin: the game, in a window or headless.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <exception>

#include "game/game.h"
#include "platform/sdl/window_loop.h"

int main(int argc, char** argv) {
    CLI::App app{"Korvalin: a tower-battle game"};
    korvalin::GameOptions options;
    korvalin::sdl::WindowOptions window;
    std::string window_size;
    std::string clock;
    app.add_flag("--headless", options.headless, "Run without a window (and without sound)");
    app.add_option("--assets", options.assets, "Folder of the game's data")->check(CLI::ExistingDirectory);
    app.add_option("--save-dir", options.save_dir, "Folder for the save file (default: the per-user data folder)");
    app.add_option("--frames", options.frames, "Stop after this many frames (0: run until quit)");
    app.add_option("--seed", options.seed, "Seed of the random numbers");
    app.add_option("--scene", options.scene, "Scene to start in (default: the launch scene)");
    app.add_flag("--autoplay", options.autoplay, "Play one level by itself: with --headless print the outcome, else watch it");
    app.add_option("--level", options.level, "The level an autoplay run plays")->check(CLI::PositiveNumber);
    app.add_option("--window", window_size, "Size of the window, WIDTHxHEIGHT (default 1280x720)");
    app.add_flag("--fullscreen", window.fullscreen, "Fill the screen");
    app.add_option("--screenshot", window.screenshot, "Write the last frame as a PNG file (with --frames; 30 frames if not given)");
    app.add_option("--clock", clock, "Start the device's local clock at \"YYYY-MM-DD HH:MM\" (night and seasons)");
    CLI11_PARSE(app, argc, argv);

    if (!window_size.empty() && !korvalin::sdl::parse_window_size(window_size, window.width, window.height)) {
        std::fprintf(stderr, "korvalin: --window needs WIDTHxHEIGHT, like 1280x720, not \"%s\"\n", window_size.c_str());
        return 2;
    }
    if (!clock.empty()) {
        options.clock = korvalin::parse_clock_option(clock);
        if (!options.clock) {
            std::fprintf(stderr, "korvalin: --clock needs a local date and time like \"2026-12-24 21:30\", not \"%s\"\n",
                         clock.c_str());
            return 2;
        }
    }
    if (options.headless && !window.screenshot.empty()) {
        std::fprintf(stderr, "korvalin: --screenshot needs the window; leave out --headless\n");
        return 2;
    }
    try {
        if (options.autoplay && options.headless) return korvalin::run_autoplay(options);
        if (options.headless) return korvalin::run_game(options);
        // The window system starts first, so a machine without a display hears so at once.
        korvalin::sdl::VideoSession video;
        if (!video.available()) {
            std::fprintf(stderr, "korvalin: no display to open a window on (%s); run with --headless to play without a window\n",
                         video.error().c_str());
            return 1;
        }
        if (!window.screenshot.empty() && options.frames == 0) options.frames = 30;
        window.frames = options.frames;
        return korvalin::run_game(options, [&](korvalin::Engine& engine) { return video.run(engine, window); });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvalin: %s\n", e.what());
        return 1;
    }
}
