// The soak driver: the game played at full speed for as long as asked, with
// a fresh seed per run unless one is given. The autoplay plays random levels while random taps
// hit the buttons and tap areas on screen (item uses, purchases, menus),
// scenes change and the game pauses at random moments, and now and then the
// game is closed and started again on the same save folder.
//
// It prints a line per interval (time, frames, levels, resident memory, save
// file size, log lines and errors) and a summary with the growth per level.
// It fails (exit 1) on any error line in the log or an escaped exception; a
// crash ends it with the signal.
//
// --frames N stops after N frames instead of a time: with --seed the run is
// then the same on every machine, which is what the test suite uses.
//
// Usage: soak_driver [--seconds N | --frames N] [--seed N] [--report-every N] [--save-dir DIR]
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "battle/autoplay.h"
#include "battle/level_win_lose.h"
#include "game/game.h"
#include "platform/core/assets.h"
#include "platform/media/controls.h"
#include "shell/scene_names.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kLevels = 50;
constexpr double kLevelLimit = 600;  // game seconds; a level still running then is left

struct Settings {
    double seconds = 60;
    std::uint64_t frames = 0;  // 0: run for `seconds` instead
    std::uint64_t seed = 0;
    double report_every = 10;
    fs::path save_dir;
};

std::uint64_t parse_number(std::string_view text, const char* what) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument(std::string(what) + " needs a whole number, not \"" + std::string(text) + "\"");
    return value;
}

Settings parse(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--benchmark")) continue;  // scripts/run-benchmarks passes its own options
        if (i + 1 >= argc) throw std::invalid_argument(std::string(arg) + " needs a value");
        const std::string_view value = argv[++i];
        if (arg == "--seconds") s.seconds = static_cast<double>(parse_number(value, "--seconds"));
        else if (arg == "--frames") s.frames = parse_number(value, "--frames");
        else if (arg == "--seed") s.seed = parse_number(value, "--seed");
        else if (arg == "--report-every") s.report_every = static_cast<double>(parse_number(value, "--report-every"));
        else if (arg == "--save-dir") s.save_dir = value;
        else throw std::invalid_argument("unknown option " + std::string(arg));
    }
    if (s.seconds <= 0 || s.report_every <= 0)
        throw std::invalid_argument("--seconds and --report-every must be above 0");
    return s;
}

std::size_t resident_kib() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) / 1024;
}

std::uintmax_t save_bytes(const fs::path& dir) {
    std::uintmax_t total = 0;
    std::error_code ec;
    for (const char* name : {"Saves.sqlite", "Saves.sqlite-wal"}) {
        const auto size = fs::file_size(dir / name, ec);
        if (!ec) total += size;
    }
    return total;
}

class Soak {
public:
    Soak(Settings settings, std::uint64_t seed) : settings_(std::move(settings)), random_(seed), seed_(seed) {}

    int run() {
        start_ = Clock::now();
        next_report_ = settings_.report_every;
        open_game();
        while (running()) {
            const int pick = draw(0, 99);
            if (pick < 50) play_level();
            else if (pick < 80) visit_scene();
            else if (pick < 82) restart();
            else tap_for(draw(30, 600));
        }
        const double seconds = elapsed();
        report(seconds);
        const double per_level = levels_ > warm_levels_
                                     ? 1024.0 * (static_cast<double>(resident_kib()) - static_cast<double>(warm_rss_)) /
                                           (levels_ - warm_levels_)
                                     : 0.0;
        std::printf("soak: seed %llu, %.0f s, %llu frames, %d levels (%d won), %d restarts, %d taps, "
                    "resident %zu KiB (%.0f bytes per level after the first %d), save %ju bytes, %zu errors\n",
                    static_cast<unsigned long long>(seed_), seconds, static_cast<unsigned long long>(frames_), levels_,
                    won_, restarts_, taps_, resident_kib(), per_level, warm_levels_, save_bytes(save_dir_),
                    errors_.size());
        for (const std::string& line : errors_) std::printf("soak: error in the log: %s\n", line.c_str());
        return errors_.empty() ? 0 : 1;
    }

private:
    double elapsed() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
    bool running() const { return settings_.frames > 0 ? frames_ < settings_.frames : elapsed() < settings_.seconds; }
    int draw(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    void open_game() {
        game_.reset();
        if (save_dir_.empty()) {
            save_dir_ = settings_.save_dir.empty()
                            ? fs::temp_directory_path() / ("korvalin-soak-" + std::to_string(::getpid()))
                            : settings_.save_dir;
            own_dir_ = settings_.save_dir.empty();
        }
        game_ = std::make_unique<Game>(find_assets({}), save_dir_, random_());
        Log& log = game_->engine().log();
        log.set_sink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error && errors_.size() < 20) errors_.emplace_back(text);
            if (level == LogLevel::Error && errors_.size() >= 20) ++more_errors_;
        });
        engine().scenes().load_now(engine().assets().scene_order().front());
    }

    Engine& engine() { return game_->engine(); }

    void restart() {
        ++restarts_;
        open_game();
    }

    // One frame, with the odds of a tap and of a pause. False when the game
    // asked to quit and was started again.
    bool frame(int tap_one_in) {
        if (tap_one_in > 0 && draw(1, tap_one_in) == 1) tap();
        if (draw(1, 900) == 1) engine().set_time_scale(engine().time_scale() == 0 ? 1.0f : 0.0f);
        engine().frame(kFrame);
        ++frames_;
        const double now = elapsed();
        if (now >= next_report_) {
            report(now);
            next_report_ += settings_.report_every;
        }
        if (!engine().services().app.quit_requested()) return true;
        restart();
        return false;
    }

    static bool quits(const Button& button) {
        return std::any_of(button.onClick.begin(), button.onClick.end(),
                           [](const Binding& call) { return call.operation == "Quit"; });
    }

    // A tap on a random active button or tap area, as a player's finger
    // would. The quit button is passed over most of the time, so that the
    // long sessions where something could pile up are played too.
    void tap() {
        std::vector<ObjectRef> targets;
        const bool may_quit = draw(1, 50) == 1;
        engine().world().for_each([&targets, may_quit](GameObject& o) {
            if (!o.active_in_hierarchy()) return;
            if (auto* button = o.get<Button>(); button && button->interactable) {
                if (may_quit || !quits(*button)) targets.push_back(o.ref());
            } else if (o.get<TapArea>()) {
                targets.push_back(o.ref());
            }
        });
        if (targets.empty()) return;
        GameObject* target = targets[static_cast<std::size_t>(draw(0, static_cast<int>(targets.size()) - 1))].get();
        if (!target) return;
        ++taps_;
        if (auto* button = target->get<Button>()) button->Press();
        else if (auto* area = target->get<TapArea>()) area->Tap();
    }

    void tap_for(int frames) {
        for (int i = 0; i < frames && running(); ++i)
            if (!frame(20)) return;
    }

    void visit_scene() {
        const auto& order = engine().assets().scene_order();
        engine().scenes().load_now(order[static_cast<std::size_t>(draw(0, static_cast<int>(order.size()) - 1))]);
        engine().set_time_scale(1);
        tap_for(draw(60, 900));
    }

    void play_level() {
        const int number = draw(1, kLevels);
        engine().scenes().load_now(scenes::Level(number));
        engine().set_time_scale(1);
        engine().add_component<Autoplay>(engine().create_object("Autoplay"));
        start_game_time_ = engine().time().game;
        const bool leave_early = draw(1, 10) == 1;
        const int leave_at = draw(60, 3600);
        const std::string level = engine().scenes().active_name();
        for (int i = 0; running(); ++i) {
            // Taps are rarer here: most of them would hit the pause and item buttons.
            if (!frame(120)) return;
            if (leave_early && i == leave_at) return;
            if (engine().scenes().active_name() != level) return;  // a tap left the level (menu, restart)
            if (engine().time().game > kLevelLimit + start_game_time_) break;
            if (i % 30 != 0) continue;
            bool ended = false;
            bool won = false;
            engine().world().for_each([&](GameObject& o) {
                if (const auto* sensor = o.get<LevelWinLose>(); sensor && sensor->ended()) {
                    ended = true;
                    won = sensor->Gegner;
                }
            });
            if (!ended) continue;
            ++levels_;
            won_ += won ? 1 : 0;
            if (levels_ == warm_levels_) warm_rss_ = resident_kib();
            tap_for(draw(30, 240));  // the end panel
            return;
        }
    }

    void report(double now) {
        std::size_t log_bytes = 0;
        for (const std::string& line : engine().log().lines()) log_bytes += line.size();
        std::printf("soak: %6.0f s  frames %10llu  levels %6d  resident %7zu KiB  save %8ju bytes  log %zu lines "
                    "(%zu bytes)  errors %zu\n",
                    now, static_cast<unsigned long long>(frames_), levels_, resident_kib(), save_bytes(save_dir_),
                    engine().log().lines().size(), log_bytes, errors_.size() + more_errors_);
        std::fflush(stdout);
    }

public:
    ~Soak() {
        game_.reset();
        std::error_code ec;
        if (own_dir_) fs::remove_all(save_dir_, ec);
    }

private:
    Settings settings_;
    std::mt19937_64 random_;
    std::uint64_t seed_;
    std::unique_ptr<Game> game_;
    fs::path save_dir_;
    bool own_dir_ = false;
    Clock::time_point start_;
    double next_report_ = 0;
    double start_game_time_ = 0;
    std::uint64_t frames_ = 0;
    int levels_ = 0;
    int won_ = 0;
    int restarts_ = 0;
    int taps_ = 0;
    const int warm_levels_ = 5;
    std::size_t warm_rss_ = 0;
    std::vector<std::string> errors_;
    std::size_t more_errors_ = 0;
};

}  // namespace
}  // namespace korvalin

int main(int argc, char** argv) {
    try {
        korvalin::Settings settings = korvalin::parse(argc, argv);
        const std::uint64_t seed = settings.seed != 0 ? settings.seed : std::random_device{}() | 1u;
        std::printf("soak: seed %llu (run again with --seed %llu)\n", static_cast<unsigned long long>(seed),
                    static_cast<unsigned long long>(seed));
        korvalin::Soak soak(settings, seed);
        return soak.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak_driver: %s\n", e.what());
        return 1;
    }
}
