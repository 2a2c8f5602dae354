// The headless game as a whole process, as the balance and scenario runs
// start it: launch to the end of the first frame of level 10 (on a save left
// by an earlier start, and on none), and level 10 played through by the
// autoplay (game seconds over the process's wall time). Pinned to one idle core, where the child processes stay.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/bench_figures.h"
#include "common/pin_core.h"

extern char** environ;

namespace korvalin {
namespace {

const std::string kProgram = KORVALIN_PROGRAM;

std::filesystem::path scratch(const char* what) {
    return std::filesystem::temp_directory_path() /
           (std::string("korvalin-bench-") + what + "-" + std::to_string(::getpid()));
}

// Runs the program to its end with its standard output in `output`; false when it fails.
bool run(std::vector<std::string> args, const std::filesystem::path& output) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, kProgram.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void pin_to_an_idle_core() {
    int core = -1;
    if (!bench::pin_to_one_core(core)) std::fprintf(stderr, "bench_headless_process: cannot pin to one core\n");
}

// Launch to the first frame of a level: the program and its libraries
// loaded, the game data read, the save opened, the level built and started.
// Two starts are measured. A player's start is on the save the earlier ones
// left (every start but the very first); the very first start also creates
// the save file and writes the first-run values, each change durable before
// it returns, so it carries the disk syncs of those commits.
void first_frame_of_level_10(benchmark::State& state, bool existing_save) {
    pin_to_an_idle_core();
    const auto dir = scratch(existing_save ? "first-frame-existing-save" : "first-frame-new-save");
    const auto output = dir.string() + ".out";
    const std::vector<std::string> args = {kProgram,  "--headless", "--frames",   "1",
                                           "--level", "10",         "--save-dir", dir.string()};
    std::filesystem::remove_all(dir);
    if (existing_save && !run(args, output)) state.SkipWithError("korvalin failed to make the save");
    for (auto _ : state) {
        if (!existing_save) {
            state.PauseTiming();
            std::filesystem::remove_all(dir);
            state.ResumeTiming();
        }
        if (!run(args, output)) {
            state.SkipWithError("korvalin failed");
            break;
        }
    }
    std::filesystem::remove_all(dir);
    std::filesystem::remove(output);
}

void BM_HeadlessFirstFrameExistingSave_Process(benchmark::State& state) { first_frame_of_level_10(state, true); }
BENCHMARK(BM_HeadlessFirstFrameExistingSave_Process)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

void BM_HeadlessFirstFrameNewSave_Process(benchmark::State& state) { first_frame_of_level_10(state, false); }
BENCHMARK(BM_HeadlessFirstFrameNewSave_Process)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

// `korvalin --headless --autoplay --level 10`, start to end, seeds 1 to N.
void BM_HeadlessWholeLevel_Process(benchmark::State& state) {
    pin_to_an_idle_core();
    const auto dir = scratch("whole-level");
    const auto output = dir.string() + ".out";
    double game_seconds = 0, wall_seconds = 0;
    int seed = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        const auto start = std::chrono::steady_clock::now();
        const bool ok = run({kProgram, "--headless", "--autoplay", "--level", "10", "--seed", std::to_string(++seed),
                             "--save-dir", dir.string()},
                            output);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The outcome line ends with the level's game time: "won, 1 star, 59.7 s".
        std::ifstream in(output);
        std::string line, last;
        while (std::getline(in, line))
            if (!line.empty()) last = line;
        const auto comma = last.rfind(", ");
        double seconds = 0;
        if (!ok || comma == std::string::npos || !(std::istringstream(last.substr(comma + 2)) >> seconds)) {
            state.SkipWithError(("korvalin failed or printed no outcome: " + last).c_str());
            break;
        }
        game_seconds += seconds;
        wall_seconds += wall;
    }
    std::filesystem::remove_all(dir);
    std::filesystem::remove(output);
    const double x = wall_seconds > 0 ? game_seconds / wall_seconds : 0;
    state.counters["x_real_time"] = x;
    bench::record_figure("headless_level_10_process_x_real_time", x, "x",
                         "korvalin --headless --autoplay --level 10, the whole process");
}
BENCHMARK(BM_HeadlessWholeLevel_Process)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace
}  // namespace korvalin

BENCHMARK_MAIN();
