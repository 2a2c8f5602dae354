// korvalin-sim: runs scenario scripts against the real game, headless.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <iostream>

#include "game/game.h"
#include "sim/runner.h"

int main(int argc, char** argv) {
    CLI::App app{"Runs Korvalin scenario scripts headless and checks their expectations"};
    std::vector<std::filesystem::path> scripts;
    std::filesystem::path assets;
    korvalin::sim::SimOptions options;
    app.add_option("scripts", scripts, "Script files, run one after another, each in a fresh engine")->required();
    app.add_option("--assets", assets, "Folder of the game's data (default: the game's own)")->check(CLI::ExistingDirectory);
    app.add_option("--save-dir", options.save_dir,
                   "Folder of the save file, shared by the scripts and kept (default: a fresh temporary folder per script)");
    app.add_option("--seed", options.seed, "Seed of the random numbers at the start of each script")->capture_default_str();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help ends with 0; every mistake in the options with 2, apart from failed checks (1).
        return app.exit(e) == 0 ? 0 : 2;
    }

    options.assets = korvalin::find_assets(assets);
    korvalin::sim::Totals totals;
    for (const auto& script : scripts) totals += korvalin::sim::run_script(script, options, std::cout);
    std::cout << fmt::format("{} passed, {} failed", totals.passed, totals.failed) << std::endl;
    return totals.failed > 0 ? 1 : 0;
}
