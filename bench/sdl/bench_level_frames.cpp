// The windowed game's frame times on the busiest real level: level 50 (five
// enemy floors, every gunner firing), the player's tower at five diamond
// floors with five different weapons fired by the autoplay, comet and meteor
// showers kept running and item effects on the floors. Drawn by SDL's
// software renderer on one core, through the window loop's own --frame-stats
// recording. Prints the 50th and 99th percentile and the longest frame, and
// the peak resident memory, each beside its budget.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "battle/autoplay.h"
#include "common/pin_core.h"
#include "game/game.h"
#include "platform/core/engine.h"
#include "platform/sdl/window_loop.h"
#include "progress/keys.h"
#include "sdl/virtual_display.h"
#include "shell/scene_names.h"

namespace korvalin {
namespace {

constexpr int kLevel = 50;
constexpr std::uint64_t kFrames = 3600;            // a minute of play
constexpr int kPlayerWeapons[] = {3, 4, 5, 6, 7};  // with the enemy's lasers (8): six kinds in the air
constexpr int kDiamond = 7;
constexpr double kEffectSeconds = 5;
// Budgets of the windowed game with the software renderer.
constexpr double kP99BudgetMs = 8;
constexpr double kLongestBudgetMs = 16.7;
constexpr double kResidentBudgetMb = 60;

// Keeps the level as busy as a level gets: a comet shower over the enemy and
// a meteor shower over the player whenever none is running, and an item
// effect on a floor of each side every second.
class BenchStorm : public Component {
public:
    static constexpr std::string_view kTypeName = "BenchStorm";

    void Start() override {
        auto by_name = [this](const char* name) {
            return TemplateRef{name, engine().assets().template_blueprint(name)};
        };
        comets_ = by_name("KometShower");
        meteors_ = by_name("MeteorShower");
        for (const char* effect : {"FireLittle", "PoisonCloud", "LightningFlash", "FreezeEffect"})
            effects_.push_back(by_name(effect));
        repeat(0, 1, [this] { storm(); });
    }

private:
    void storm() {
        if (!comet_shower_) comet_shower_ = instantiate(comets_, {0, 0, -25});
        if (!meteor_shower_) meteor_shower_ = instantiate(meteors_, {0, 0, -25});
        const TemplateRef& effect = effects_[next_++ % effects_.size()];
        for (const std::string& floor :
             {std::string("Tower ") + std::to_string(next_ % 5 + 1), "GegnerTurm" + std::to_string(next_ % 5 + 1)})
            if (GameObject* target = world().find(floor)) {
                // As an item's effect would, each one ends after a while.
                ObjectRef copy = instantiate(effect, target->position(), 0, target);
                after(kEffectSeconds, [this, copy] {
                    if (GameObject* o = copy.get()) destroy(*o);
                });
            }
    }

    TemplateRef comets_, meteors_;
    std::vector<TemplateRef> effects_;
    ObjectRef comet_shower_, meteor_shower_;
    std::size_t next_ = 0;
};

double percentile(std::vector<double> sorted, double p) {
    std::sort(sorted.begin(), sorted.end());
    const auto at = static_cast<std::size_t>(p / 100.0 * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
}

// The figure on one line, and for the closing summary of `make bench` one
// line in its figures file: name, value, unit, "max" and the budget.
void report(const char* name, double value, const char* unit, double budget, const char* what) {
    std::printf("%-28s %9.2f %-3s (budget %.1f %s: %s) %s\n", name, value, unit, budget, unit,
                value <= budget ? "pass" : "FAIL", what);
    if (const char* figures = std::getenv("KORVALIN_BENCH_FIGURES")) {
        std::ofstream out(figures, std::ios::app);
        out << name << '\t' << value << '\t' << unit << "\tmax\t" << budget << '\t' << what << '\n';
    }
}

}  // namespace
}  // namespace korvalin

int main(int argc, char** argv) {
    using namespace korvalin;
    bench::run_on_a_display(argc, argv);
    int core = -1;
    if (!bench::pin_to_one_core(core))
        std::fprintf(stderr, "bench_level_frames: cannot pin to one core; timing on all\n");
    setenv("SDL_RENDER_DRIVER", "software", 1);
    const auto work = std::filesystem::temp_directory_path() / ("korvalin-bench-frames-" + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    int code = 0;
    {
        sdl::VideoSession video;
        if (!video.available()) {
            std::printf("bench_level_frames: skipped, no display (%s)\n", video.error().c_str());
            return 0;
        }
        Game game(find_assets({}), work / "save", 1, [](TypeRegistry& types) { types.add<BenchStorm>(); });
        Engine& engine = game.engine();
        engine.log().set_echo(false);
        SaveStore& store = game.store();
        store.WriteInt(keys::Etagen, 4);
        for (int floor = 0; floor < 5; ++floor) {
            store.WriteInt(keys::Waffe(floor), kPlayerWeapons[floor]);
            store.WriteInt(keys::Upgrade(floor), kDiamond);
        }
        engine.scenes().load_now(scenes::Level(kLevel));
        engine.add_component<Autoplay>(engine.create_object("Autoplay"));
        engine.add_component<BenchStorm>(engine.create_object("BenchStorm"));
        sdl::WindowOptions options;
        options.frames = kFrames;
        options.frame_stats = work / "frames.txt";
        code = video.run(engine, options);
        std::printf("level %d, %llu frames, objects at the end %zu, software renderer, core %d\n", kLevel,
                    static_cast<unsigned long long>(kFrames), engine.world().size(), core);
    }
    std::ifstream in(work / "frames.txt");
    std::string line;
    std::vector<double> ms;
    double peak_rss = 0;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first == "#") {
            std::string key;
            fields >> key >> peak_rss;
        } else {
            double t = 0;
            if (fields >> t) ms.push_back(t);
        }
    }
    std::filesystem::remove_all(work);
    if (code != 0 || ms.size() < 2) {
        std::fprintf(stderr, "bench_level_frames: the window loop failed (exit %d, %zu frames recorded)\n", code,
                     ms.size());
        return 1;
    }
    // The first frame is the level's start: every component's Start, with the
    // store writes they make durable one by one. It is shown on its own; the
    // longest-frame budget is for the frames of play after it.
    std::printf(
        "%-28s %9.2f ms  (for comparison, no budget) the level's start: components starting, their store writes\n",
        "level_first_frame_ms", ms.front());
    const std::vector<double> play(ms.begin() + 1, ms.end());
    const auto longest = std::max_element(play.begin(), play.end());
    std::printf("%-28s %9.2f ms  (for comparison, no budget) median frame of play\n", "level_frame_p50_ms",
                percentile(play, 50));
    std::printf("frames of play over %.1f ms: %td of %zu; the longest is frame %td\n", kLongestBudgetMs,
                std::count_if(play.begin(), play.end(), [](double t) { return t > kLongestBudgetMs; }), play.size(),
                longest - play.begin() + 2);
    report("level_frame_p99_ms", percentile(play, 99), "ms", kP99BudgetMs, "99th percentile frame of play");
    report("level_frame_longest_ms", *longest, "ms", kLongestBudgetMs, "longest frame of play");
    report("level_peak_rss_mb", peak_rss, "MB", kResidentBudgetMb, "peak resident memory of the windowed game");
    return 0;
}
