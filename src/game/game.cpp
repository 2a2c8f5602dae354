#include "game/game.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "battle/autoplay.h"
#include "battle/object_names.h"
#include "battle/replay_theatre.h"
#include "battle/tags.h"
#include "multiplayer/match_autoplay.h"
#include "platform/ads/house_video.h"
#include "platform/cli/quoted.h"
#include "platform/net/room_service.h"
#include "platform/notify/notification_service.h"
#include "shell/level_scenes.h"
#include "shell/scene_names.h"

namespace korvalin {

std::filesystem::path find_assets(const std::filesystem::path& given) {
    if (!given.empty()) return given;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Installed: the data has its place relative to the program.
        if (const auto installed = exe.parent_path() / KORVALIN_ASSETS_FROM_PROGRAM;
            std::filesystem::is_directory(installed / "scenes", ec))
            return installed.lexically_normal();
        // In a build folder: the source tree's, above it.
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
           std::function<void(TypeRegistry&)> extra_types, SaveStore::Options store) {
    EngineConfig config;
    config.assets = assets;
    config.register_types = [extra = std::move(extra_types)](TypeRegistry& types) {
        register_game_types(types);
        if (extra) extra(types);
    };
    config.seed = seed;
    engine_ = std::make_unique<Engine>(std::move(config));
    install_level_scenes(engine_->assets());
    std::filesystem::path folder = save_dir;
    if (folder.empty()) {
        auto per_user = default_save_dir();
        if (!per_user)
            throw std::runtime_error(
                "no folder for the save file: neither XDG_DATA_HOME nor HOME is set to an absolute path; "
                "start with --save-dir DIR");
        folder = *per_user;
    }
    store_ = std::make_unique<SaveStore>(folder, engine_->log(), std::move(store));
    engine_->set_store(store_.get());
    // The reminder schedule lives beside the save file; videos are our own house videos.
    Services& services = engine_->services();
    notify::install_notifier(services, std::make_unique<notify::NotificationService>(folder, engine_->log()));
    ads::ad_service(services).set_screen(std::make_unique<HouseVideoScreen>(*engine_));
    // No room service until one is chosen (use_room_service): the lobby then
    // says that no server answered, and nothing reaches the network.
}

void Game::use_room_service(net::ClientSettings settings, RoomTransport transport) {
    Log& log = engine_->log();
    settings.log = [&log](net::LogSeverity severity, std::string_view line) {
        if (severity == net::LogSeverity::Warning) log.warning(line);
        else log.debug(line);
    };
    net::room_service(engine_->services())
        .set_factory([settings = std::move(settings), transport = std::move(transport)] {
            return transport(settings);
        });
}

Game::~Game() {
    // The room client goes first: its listeners are components of the engine.
    net::room_service(engine_->services()).reset();
    // The replays next: a replay being watched plays on a save of its own,
    // and what is recorded listens to the store.
    engine_->services().game.remove<ReplayTheatre>();
    // The store closes first, while the log it reports to (the engine's) is
    // still there; the engine forgets it before, so nothing torn down with
    // the engine afterwards can reach a closed store: has_store() reads false.
    engine_->set_store(nullptr);
    store_.reset();
    engine_.reset();
}

namespace {

// The scene list for a message: the levels as one range.
std::string scene_list(const AssetLibrary& assets) {
    std::string out;
    int levels = 0;
    for (const std::string& name : assets.scene_order()) {
        if (const auto n = level_number(name); n && *n == levels + 1) {
            ++levels;
            continue;
        }
        out += (out.empty() ? "" : ", ") + name;
    }
    if (levels > 0) out += fmt::format("{}{} to {}", out.empty() ? "" : ", ", scenes::Level(1), scenes::Level(levels));
    return out.empty() ? std::string("none") : out;
}

}  // namespace

std::string first_scene(const AssetLibrary& assets, const GameOptions& options) {
    if (options.autoplay && !options.room.empty()) return std::string(scenes::Lobby);
    if (options.level || (options.autoplay && options.scene.empty())) {
        const int level = options.level.value_or(1);
        if (!assets.has_scene(scenes::Level(level)))
            throw UnknownScene(fmt::format("there is no level {} in the data folder {}", level,
                                           assets.root().string()));
        return scenes::Level(level);
    }
    if (!options.scene.empty()) {
        if (!assets.has_scene(options.scene))
            throw UnknownScene(fmt::format("there is no scene {}; the scenes are {}", quoted_input(options.scene),
                                           scene_list(assets)));
        return options.scene;
    }
    if (assets.scene_order().empty())
        throw std::runtime_error(fmt::format("no scenes: the data folder {} has no scenes/index.json",
                                             assets.root().string()));
    return assets.scene_order().front();
}

void load_first_scene(Engine& engine, const GameOptions& options) {
    engine.scenes().load_now(first_scene(engine.assets(), options));
    // The launch scene makes the music manager, which lives on through every
    // scene change; a game started in another scene makes it there.
    make_music_manager_if_missing(engine);
}

void make_music_manager_if_missing(Engine& engine) {
    const std::string manager(names::MusicManager);
    if (!engine.world().find_with_tag(tags::Audio) && engine.assets().has_template(manager))
        engine.instantiate(*engine.assets().template_blueprint(manager), {0, 0, 0}, 0)
            .set_name(std::string(names::Music));
}

std::optional<LocalDateTime> parse_clock_option(const std::string& text) {
    LocalDateTime t;
    char end = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &t.year, &t.month, &t.day, &t.hour, &t.minute, &end) != 5)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(t.year),
                                           std::chrono::month(static_cast<unsigned>(t.month)),
                                           std::chrono::day(static_cast<unsigned>(t.day))};
    if (t.year < 1970 || !date.ok() || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59) return std::nullopt;
    return t;
}

std::unique_ptr<Game> start_game(const GameOptions& options, SaveStore::Options store) {
    auto game = std::make_unique<Game>(find_assets(options.assets), options.save_dir,
                                       options.seed.value_or(std::random_device{}()), nullptr, std::move(store));
    if (options.room_transport) game->use_room_service(options.room_service, options.room_transport);
    Engine& engine = game->engine();
    if (options.clock) engine.services().clock.set(*options.clock);
    if (options.autoplay) count_tutorial_done(engine);
    if (options.prepare) options.prepare(*game);
    load_first_scene(engine, options);
    // Watching the autoplay: it drives the player's side of the level, or of the match.
    if (options.autoplay && !options.room.empty()) {
        engine.add_component<MatchAutoplay>(engine.create_object(std::string(names::AutoplayDriver))).Room =
            options.room;
    } else if (options.autoplay) {
        engine.add_component<Autoplay>(engine.create_object(std::string(names::AutoplayDriver)));
    }
    return game;
}

int run_game(const GameOptions& options, const WindowLoop& window) {
    const std::unique_ptr<Game> game = start_game(options);
    Engine& engine = game->engine();
    if (window && !options.headless) return window(engine);
    constexpr float kFrame = 1.0f / 60.0f;
    // Without a frame count the game runs until it is stopped: at the pace of
    // real time, so it does not keep a core busy for nothing.
    const bool paced = options.frames == 0;
    const auto frame_length = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(kFrame));
    auto next = std::chrono::steady_clock::now();
    for (std::uint64_t n = 0; paced || n < options.frames; ++n) {
        engine.frame(kFrame);
        if (engine.services().app.quit_requested()) break;
        if (options.interrupted && options.interrupted()) break;
        if (paced) {
            next += frame_length;
            const auto now = std::chrono::steady_clock::now();
            if (next < now) next = now;  // after a stall, go on from now instead of catching up
            std::this_thread::sleep_until(next);
        }
    }
    return 0;
}

}  // namespace korvalin
