#include "game/game.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "battle/autoplay.h"
#include "shell/level_scenes.h"
#include "shell/scene_names.h"

namespace korvalin {

std::filesystem::path find_assets(const std::filesystem::path& given) {
    if (!given.empty()) return given;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path())
            if (std::filesystem::is_directory(dir / "assets" / "scenes", ec)) return dir / "assets";
    }
#ifdef KORVALIN_SOURCE_ASSETS
    return KORVALIN_SOURCE_ASSETS;
#else
    return "assets";
#endif
}

Game::Game(const std::filesystem::path& assets, const std::filesystem::path& save_dir, std::uint64_t seed,
           std::function<void(TypeRegistry&)> extra_types) {
    EngineConfig config;
    config.assets = assets;
    config.register_types = [extra = std::move(extra_types)](TypeRegistry& types) {
        register_game_types(types);
        if (extra) extra(types);
    };
    config.seed = seed;
    engine_ = std::make_unique<Engine>(std::move(config));
    install_level_scenes(engine_->assets());
    store_ = std::make_unique<SaveStore>(save_dir.empty() ? default_save_dir() : save_dir, engine_->log());
    engine_->set_store(store_.get());
}

std::optional<LocalDateTime> parse_clock_option(const std::string& text) {
    LocalDateTime t;
    char end = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute, &end) != 5)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(t.year), std::chrono::month(static_cast<unsigned>(t.month)),
                                           std::chrono::day(static_cast<unsigned>(t.day))};
    if (t.year < 1970 || !date.ok() || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59) return std::nullopt;
    return t;
}

int run_game(const GameOptions& options, const WindowLoop& window) {
    const std::uint64_t seed = options.seed ? options.seed : std::random_device{}();
    Game game(find_assets(options.assets), options.save_dir, seed);
    Engine& engine = game.engine();
    if (options.clock) engine.services().clock.set(*options.clock);
    const auto& order = engine.assets().scene_order();
    std::string first = !options.scene.empty() ? options.scene : order.empty() ? std::string{} : order.front();
    if (options.autoplay && options.scene.empty()) first = scenes::Level(options.level);
    if (first.empty()) {
        engine.log().error("no scenes: the data folder has no scenes/index.json");
        return 1;
    }
    if (options.autoplay) count_tutorial_done(engine);
    engine.scenes().load_now(first);
    // Watching the autoplay: it drives the player's side of the level.
    if (options.autoplay) engine.add_component<Autoplay>(engine.create_object("Autoplay"));
    if (window && !options.headless) return window(engine);
    constexpr float kFrame = 1.0f / 60.0f;
    for (std::uint64_t n = 0; options.frames == 0 || n < options.frames; ++n) {
        engine.frame(kFrame);
        if (engine.services().app.quit_requested()) break;
    }
    return 0;
}

}  // namespace korvalin
