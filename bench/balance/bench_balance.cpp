// The whole economy run: every strategy with three seeds through the fifty
// levels (shopping in the builder and the item shop, then the level played
// by the autoplay), as `korvalin-balance --seeds 3` plays it. Counters: the
// levels played, won and in band, over all campaigns.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "balance/campaign.h"
#include "balance/level_table.h"

namespace korvalin::balance {
namespace {

constexpr int kSeeds = 3;

void BM_EconomyRunAllStrategiesThreeSeeds(benchmark::State& state) {
    const std::filesystem::path memory = "/dev/shm";
    std::error_code ec;
    const auto dir = (std::filesystem::is_directory(memory, ec) ? memory : std::filesystem::temp_directory_path()) /
                     ("korvalin-bench-balance-" + std::to_string(::getpid()));
    CampaignOptions options;
    options.assets = KORVALIN_ASSETS;
    options.save_dir = dir;
    const LevelTable table(options.assets / "levels" / "levels.json");
    int played = 0, won = 0, banded = 0, campaigns = 0;
    double game_seconds = 0;
    for (auto _ : state) {
        played = won = banded = campaigns = 0;
        game_seconds = 0;
        for (const Strategy& s : strategies())
            for (int seed = 1; seed <= kSeeds; ++seed) {
                options.seed = static_cast<std::uint64_t>(seed);
                const Campaign c = play_campaign(s, options);
                ++campaigns;
                for (const LevelResult& r : c.levels) {
                    played += r.attempts;
                    game_seconds += r.game_seconds;
                    won += r.won;
                    banded += in_band(r, table.zeit(r.level));
                }
            }
    }
    std::filesystem::remove_all(dir);
    state.counters["campaigns"] = campaigns;
    state.counters["levels_played"] = played;
    state.counters["levels_won"] = won;
    state.counters["in_band"] = banded;
    // Game seconds played per second of the run.
    state.counters["game_s_per_s"] = benchmark::Counter(game_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EconomyRunAllStrategiesThreeSeeds)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace korvalin::balance

BENCHMARK_MAIN();
