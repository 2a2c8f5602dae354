// The window layer's costs: launch to the first drawn frame (as a new
// process and within one), the frame time of a busy scene drawn by SDL's
// software renderer, the painter's share of it, and the resident memory.
// Needs a display; without one it runs itself again under xvfb-run.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/sdl/frame_drawer.h"
#include "platform/sdl/painter.h"
#include "platform/sdl/text_renderer.h"
#include "platform/sdl/window.h"
#include "platform/sdl/window_loop.h"
#include "sdl/virtual_display.h"

// Measures starting the game and drawing it, first as whole launches and then as single frames of
// a crowded scene. The frame benchmarks share make_busy, so the full frame, the painting alone and
// the engine step alone start from the same kind of world and can be set against each other. Setup
// stays outside the timed loops except in the launch benchmarks, where it is the thing measured.
// Each benchmark works in a scratch save folder of its own and removes it at the end.
extern char** environ;

namespace korvalin {
namespace {

const std::filesystem::path kAssets = KORVALIN_SDL_BENCH_ASSETS;

// The process id in the name keeps two runs at the same time out of each other's folders, and the
// word passed in separates the benchmarks within one run.
std::filesystem::path scratch_dir(const char* what) {
    auto dir = std::filesystem::temp_directory_path() /
               (std::string("korvalin-bench-") + what + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Cuts off the six characters of "VmRSS:"; stod then skips the blanks and stops before the unit,
// so 51200 kB gives 50. Without such a line the result is 0.
double resident_megabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Runs a program to its end each iteration; its peak resident memory.
void run_process(benchmark::State& state, std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    long peak_kb = 0;
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("cannot start the program");
            break;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the program failed");
            break;
        }
        peak_kb = std::max(peak_kb, usage.ru_maxrss);
    }
    state.counters["peak_RSS_MB"] = static_cast<double>(peak_kb) / 1024.0;
}

// A new korvalin process that draws one frame of the demo and exits.
void BM_LaunchToFirstFrame_Process(benchmark::State& state) {
    const auto save = scratch_dir("launch");
    run_process(state, {KORVALIN_PROGRAM, "--assets", kAssets.string(), "--scene", "WindowDemo", "--frames", "1",
                        "--save-dir", save.string()});
    std::filesystem::remove_all(save);
}
BENCHMARK(BM_LaunchToFirstFrame_Process)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The same with a bare SDL window and renderer: what SDL and the GL driver
// take by themselves, the floor of the game's memory.
void BM_BareSdlWindow_Process(benchmark::State& state) { run_process(state, {KORVALIN_BARE_WINDOW}); }
BENCHMARK(BM_BareSdlWindow_Process)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Within one process: window system, game, scene, window and the first frame.
void BM_LaunchToFirstFrame_InProcess(benchmark::State& state) {
    const auto save = scratch_dir("inprocess");
    for (auto _ : state) {
        // The video session is declared before the game and so outlives it in each iteration. Both
        // are torn down inside the loop, which makes their shutdown part of the measured time.
        sdl::VideoSession video;
        if (!video.available()) {
            state.SkipWithError(video.error().c_str());
            break;
        }
        Game game(kAssets, save, 1);
        game.engine().log().set_echo(false);
        game.engine().scenes().load_now("WindowDemo");
        sdl::WindowOptions options;
        options.frames = 1;
        video.run(game.engine(), options);
    }
    state.counters["RSS_MB"] = resident_megabytes();
    std::filesystem::remove_all(save);
}
BENCHMARK(BM_LaunchToFirstFrame_InProcess)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The demo battle with many more projectiles, fires and clouds in it.
void make_busy(Engine& engine) {
    // Loading the scene comes first, since the copies are placed into the world it sets up.
    engine.scenes().load_now("WindowDemo");
    auto copy = [&engine](const char* name, Vec3 at, float rotation) {
        engine.instantiate(TemplateRef{name, engine.assets().template_blueprint(name)}, at, rotation);
    };
    // Shells spread from x = -7 to about 7.3, climbing in y from -1 to 0.17 and starting again
    // every 40; rotations cycle from 0 to 60 in steps of 10. Shell 41, for example, sits at x =
    // -2.08, y = -0.97 and is turned by 60.
    for (int i = 0; i < 120; ++i)
        copy("DemoShell", {-7.0f + 0.12f * static_cast<float>(i), -1.0f + 0.03f * static_cast<float>(i % 40), -1},
             10.0f * static_cast<float>(i % 7));
    for (int i = 0; i < 12; ++i) copy("DemoFire", {-6.0f + static_cast<float>(i), -2.5f, -0.3f}, 0);
    for (int i = 0; i < 30; ++i)
        copy("DemoCloud", {-8.0f + 0.55f * static_cast<float>(i), 3.0f - 0.1f * static_cast<float>(i % 5), 88}, 0);
    // Sixty steps of 1/60 s advance the world by about one second before any timing starts.
    for (int i = 0; i < 60; ++i) engine.frame(1.0f / 60);  // the particle effects fill up
}

// Members are built in the order they are declared, and the game's initialiser reads save, so save
// has to stay above game.
struct WindowBench {
    sdl::VideoSession video;
    std::filesystem::path save = scratch_dir("busy");
    Game game{kAssets, save, 1};
    WindowBench() { game.engine().log().set_echo(false); }
    ~WindowBench() { std::filesystem::remove_all(save); }
};

// range(0): 0 SDL's software renderer, 1 the default (accelerated) one.
void BM_BusyFrame(benchmark::State& state) {
    const bool software = state.range(0) == 0;
    // SDL looks at this hint when a renderer is created, so it has to be set before the window
    // below is made.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, software ? "software" : "");
    state.SetLabel(software ? "software renderer" : "default renderer");
    WindowBench b;
    if (!b.video.available()) {
        state.SkipWithError(b.video.error().c_str());
        return;
    }
    Engine& engine = b.game.engine();
    make_busy(engine);
    // The text renderer and the drawer are given this window's renderer, so they are declared
    // after it and destroyed before it.
    sdl::Window window({1280, 720}, false, engine.log());
    sdl::TextRenderer text(window.renderer(), engine.log());
    sdl::FrameDrawer drawer(window.renderer(), text);
    Painter painter;
    PaintedFrame frame;
    const ControlState controls;
    for (auto _ : state) {
        // One iteration is the full path of a frame: the engine advances the world, the painter
        // turns it into a PaintedFrame, the drawer hands that to the renderer, and the present
        // shows it.
        engine.frame(1.0f / 60);
        painter.paint(engine.world(), window.letterbox(), engine.time().real, controls, frame);
        drawer.draw(frame);
        SDL_RenderPresent(window.renderer());
    }
    state.counters["objects"] = static_cast<double>(engine.world().size());
    // Three vertices make a triangle. The frame object is reused, so the counts describe the last
    // frame painted.
    state.counters["triangles"] = static_cast<double>(frame.vertices.size() / 3);
    state.counters["texts"] = static_cast<double>(frame.texts.size());
    state.counters["RSS_MB"] = resident_megabytes();
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
}
BENCHMARK(BM_BusyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The painter's share: turning the busy world into triangles, no SDL.
void BM_BusyFrame_PaintOnly(benchmark::State& state) {
    const auto save = scratch_dir("paint");
    {
        // The inner block ends the game's life before its save folder is removed.
        Game game(kAssets, save, 1);
        game.engine().log().set_echo(false);
        make_busy(game.engine());
        Painter painter;
        PaintedFrame frame;
        const ControlState controls;
        const Letterbox box(1280, 720);
        for (auto _ : state) {
            // The world is not advanced and the time stays at 1.0, so each iteration paints the
            // same input.
            painter.paint(game.engine().world(), box, 1.0, controls, frame);
            // Keeps the compiler from discarding the painted vertices as an unused result.
            benchmark::DoNotOptimize(frame.vertices.data());
        }
        state.counters["triangles"] = static_cast<double>(frame.vertices.size() / 3);
    }
    std::filesystem::remove_all(save);
}
BENCHMARK(BM_BusyFrame_PaintOnly)->Unit(benchmark::kMicrosecond);

// The engine's own frame on the busy world, for comparison.
void BM_BusyFrame_EngineOnly(benchmark::State& state) {
    const auto save = scratch_dir("engine");
    {
        Game game(kAssets, save, 1);
        game.engine().log().set_echo(false);
        make_busy(game.engine());
        // The world moves on with each iteration, so the figure is an average over a changing
        // scene.
        for (auto _ : state) game.engine().frame(1.0f / 60);
    }
    std::filesystem::remove_all(save);
}
BENCHMARK(BM_BusyFrame_EngineOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvalin

int main(int argc, char** argv) {
    // Has to run before Initialize: it may replace this process with a new run given the same
    // arguments, and Initialize removes the options it recognises from argv.
    korvalin::bench::run_on_a_display(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
