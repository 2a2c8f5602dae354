// Loading a level scene as the game does: the first time (the data parsed and
// checked) and again (the checked data cached), each with the frame that runs
// every Start.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "game/game.h"
#include "platform/store/temp_folder.h"

namespace korvalin {
namespace {

void BM_LoadLevelFirstTime(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const TempFolder dir("korvalin-bench-level-load");
    for (auto _ : state) {
        state.PauseTiming();
        {
            Game game(KORVALIN_ASSETS, dir.path(), 1);
            game.engine().log().set_echo(false);
            state.ResumeTiming();
            game.engine().scenes().load_now("Level" + std::to_string(level));
            game.engine().frame(1.0f / 60);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadLevelFirstTime)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_LoadLevelAgain(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const TempFolder dir("korvalin-bench-level-load");
    Game game(KORVALIN_ASSETS, dir.path(), 1);
    game.engine().log().set_echo(false);
    const std::string name = "Level" + std::to_string(level);
    game.engine().scenes().load_now(name);
    for (auto _ : state) {
        game.engine().scenes().load_now(name);
        game.engine().frame(1.0f / 60);
    }
    state.counters["objects"] = static_cast<double>(game.engine().world().size());
}
BENCHMARK(BM_LoadLevelAgain)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvalin

BENCHMARK_MAIN();
