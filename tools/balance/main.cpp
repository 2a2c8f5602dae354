// korvalin-balance: plays the levels in order as players who spend their
// coins by stated strategies, prints each one's outcome per band of levels,
// and draws the balance chart; --tune adjusts the level table first.
#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "balance/campaign.h"
#include "balance/level_table.h"
#include "balance/report.h"
#include "balance/summary.h"
#include "balance/tuner.h"
#include "game/game.h"

using namespace korvalin;
using namespace korvalin::balance;

namespace {
// Every purchase and every win is a durable write: a memory-backed folder,
// where the system has one, keeps the run from waiting on the disk.
std::filesystem::path scratch_folder() {
    // With an error code the test answers false where the folder is missing, instead of throwing,
    // and the system's temporary folder is taken.
    std::error_code ec;
    const std::filesystem::path memory = "/dev/shm";
    const auto base = std::filesystem::is_directory(memory, ec) ? memory : std::filesystem::temp_directory_path();
    // The process id keeps runs going on at the same time out of each other's saves.
    return base / fmt::format("korvalin-balance-{}", ::getpid());
}
}  // namespace

int main(int argc, char** argv) {
    std::string names;
    // Joined before the options are set up, because both the help text and the message for an
    // unknown strategy list the names.
    for (const Strategy& s : strategies()) names += (names.empty() ? "" : ", ") + s.name;
    CLI::App app{"Plays the levels in order as players spending their coins by a strategy, and reports the balance."};
    std::vector<std::string> chosen;
    int seeds = 1, first = 1, last = 50, attempts = 3, tune_tries = 0;
    std::string report, assets, save_dir, replays;
    bool check = false;
    app.add_option("--strategy", chosen, "a strategy to play (default: all): " + names);
    app.add_option("--seeds", seeds, "seeds 1..N for each strategy")->check(CLI::Range(1, 100));
    app.add_option("--first", first, "first level played")->check(CLI::Range(1, 50));
    app.add_option("--last", last, "last level played")->check(CLI::Range(1, 50));
    app.add_option("--attempts", attempts, "tries of a lost level before the run stops")->check(CLI::Range(1, 20));
    app.add_option("--report", report, "write the balance chart to this SVG file");
    app.add_option("--assets", assets, "the game's data folder");
    app.add_option("--save-dir", save_dir, "folder for the simulated players' saves (default: a temporary folder)");
    app.add_option("--tune", tune_tries, "tune levels/levels.json to the first strategy, at most N plays per level")
        ->check(CLI::Range(1, 50));
    app.add_flag("--check", check, "exit 1 unless every campaign wins every level in band");
    app.add_option("--replays", replays,
                   "write the replay of every level played to this folder (STRATEGY-SEED-levelNN-TRY.krr); "
                   "recorded levels draw from seeds of their own, so the results differ from a run without")
        ->check(CLI::ExistingDirectory);
    // The macro returns from main by itself on a bad option or on --help, with the exit code the
    // library gives.
    CLI11_PARSE(app, argc, argv);
    // The range checks above look at one option at a time, so the order of the two is tested here.
    // Mistakes in the arguments exit with 2, failures while running with 1.
    if (first > last) {
        std::fprintf(stderr, "korvalin-balance: --first %d is after --last %d\n", first, last);
        return 2;
    }
    // The pointers lead into the static list behind strategies(), which outlives this function.
    std::vector<const Strategy*> plays;
    for (const auto& name : chosen) {
        const Strategy* s = find_strategy(name);
        if (!s) {
            std::fprintf(stderr, "korvalin-balance: there is no strategy \"%s\"; the strategies are %s\n", name.c_str(),
                         names.c_str());
            return 2;
        }
        plays.push_back(s);
    }
    // Without --strategy all are played in list order, which also makes "wide" the front one that
    // --tune works to.
    if (plays.empty())
        for (const Strategy& s : strategies()) plays.push_back(&s);

    try {
        CampaignOptions options;
        options.assets = find_assets(assets);
        options.save_dir = save_dir.empty() ? scratch_folder() : std::filesystem::path(save_dir);
        options.first_level = first;
        options.last_level = last;
        options.attempts = attempts;
        options.replay_dir = replays;
        // One table serves the whole run: the tuner changes this object as well as the file, so
        // the texts and the chart below use the tuned numbers without reading it again.
        LevelTable table(options.assets / "levels" / "levels.json");
        const auto started = std::chrono::steady_clock::now();
        if (tune_tries > 0) {
            // The options go in by value, so the tuner's single attempt and its retune callback do
            // not reach the campaigns below. The seed is still the default 1 here.
            const Campaign tuned = tune(*plays.front(), options, table, tune_tries);
            std::printf("tuned to %s", describe(tuned, table).c_str());
        }
        std::vector<Campaign> campaigns;
        bool ok = true;
        int levels_played = 0;
        double game_seconds = 0;
        for (const Strategy* s : plays)
            for (int seed = 1; seed <= seeds; ++seed) {
                // Seeds restart at 1 for each strategy, so the strategies are compared on the same
                // seeds.
                options.seed = static_cast<std::uint64_t>(seed);
                campaigns.push_back(play_campaign(*s, options));
                std::printf("%s", describe(campaigns.back(), table).c_str());
                std::fflush(stdout);
                // Once false this stays false, but the remaining campaigns are still played and
                // printed.
                ok = ok && all_in_band(campaigns.back(), table);
                for (const auto& r : campaigns.back().levels) {
                    // Counts tries, not levels: a level won at the third try adds 3, and its game
                    // time likewise covers all three.
                    levels_played += r.attempts;
                    game_seconds += r.game_seconds;
                }
            }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("%zu campaigns, %d levels played in %.2f s: %.0f s of game time, %.0f game seconds per second\n",
                    campaigns.size(), levels_played, wall, game_seconds, wall > 0 ? game_seconds / wall : 0.0);
        // Tests the option and not options.save_dir, which is filled in either way; a folder named
        // by the user is kept.
        if (save_dir.empty()) std::filesystem::remove_all(options.save_dir);  // the temporary folder made here
        if (!report.empty()) {
            // The chart shows seed 1 of each strategy.
            std::vector<Campaign> shown;
            // The seed loop begins at 1, so each strategy played has a campaign to show whatever
            // --seeds says.
            for (const auto& c : campaigns)
                if (c.seed == 1) shown.push_back(c);
            write_report(report, svg_report(shown, table));
            std::printf("wrote %s\n", report.c_str());
        }
        // Groups as (check && !ok) ? 1 : 0: without --check, a campaign out of band still exits
        // with 0.
        return check && !ok ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "korvalin-balance: %s\n", e.what());
        return 1;
    }
}
