// korvalin-sim: runs scenario scripts against the real game, headless.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <iostream>

#include "game/game.h"
#include "platform/cli/program_cli.h"
#include "sim/runner.h"

// Declares the options, lets the parser fill them, runs the scripts in the order given and turns
// the totals into the exit status.
int main(int argc, char** argv) {
    korvalin::cli::fail_writes_past_the_file_size_limit();
    CLI::App app{"Runs Korvalin scenario scripts headless and checks their expectations.\n"
                 "It prints one line per check and ends with the line \"N passed, N failed\".",
                 "korvalin-sim"};
    std::vector<std::filesystem::path> scripts;
    std::filesystem::path assets;
    korvalin::sim::SimOptions options;
    // The options keep references to the locals above, which hold what the user gave only after
    // the parse.
    app.add_option("scripts", scripts, "Script files, run one after another, each in a fresh engine")->required();
    app.add_option("--assets", assets, "Folder of the game's data (default: the game's own)")
        ->check(CLI::ExistingDirectory);
    app.add_option(
        "--save-dir", options.save_dir,
        "Folder of the save file, shared by the scripts and kept (default: a fresh temporary folder per script)");
    app.add_option("--seed", options.seed, "Seed of the random numbers at the start of each script")
        ->capture_default_str();
    korvalin::cli::add_program_flags(
        app, {"the scenario runner of Korvalin",
              {{"Scripts", {"The commands a script may use are described in docs/sim.md of the source."}},
               {"Results", {"A failed check or a line that cannot be run makes the exit status 1."}}}});
    // A value here is the exit status of a run that ends at the command line, before any script
    // starts.
    if (auto done = korvalin::cli::parse(app, argc, argv)) return *done;

    // Has to follow the parse, as assets is still empty until then.
    options.assets = korvalin::find_assets(assets);
    korvalin::sim::Totals totals;
    // Failures are only added up, so later scripts still run: 3 passed and 1 failed, then 2
    // passed, ends as 5 passed, 1 failed.
    for (const auto& script : scripts) totals += korvalin::sim::run_script(script, options, std::cout);
    std::cout << fmt::format("{} passed, {} failed", totals.passed, totals.failed) << std::endl;
    return totals.failed > 0 ? korvalin::cli::kExitFailure : korvalin::cli::kExitDone;
}
