// korvalin: the game. Until the window layer lands it runs headless.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <exception>

#include "game/game.h"

int main(int argc, char** argv) {
    CLI::App app{"Korvalin: a tower-battle game"};
    korvalin::GameOptions options;
    app.add_flag("--headless", options.headless, "Run without a window");
    app.add_option("--assets", options.assets, "Folder of the game's data")->check(CLI::ExistingDirectory);
    app.add_option("--save-dir", options.save_dir, "Folder for the save file (default: the per-user data folder)");
    app.add_option("--frames", options.frames, "Stop after this many frames (0: run until quit)");
    app.add_option("--seed", options.seed, "Seed of the random numbers");
    app.add_option("--scene", options.scene, "Scene to start in (default: the launch scene)");
    CLI11_PARSE(app, argc, argv);
    try {
        return korvalin::run_game(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvalin: %s\n", e.what());
        return 1;
    }
}
