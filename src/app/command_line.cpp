/*
 * Turns argv into the settings the game and its window start with, in three stages whose order
 * matters. First a CLI11 app is filled with options, their value checks and the pairs that exclude
 * each other. Then the parse runs and may yield an exit code at once. Last come the rules that
 * involve more than two options or need one present, followed by the derived settings. Some
 * options write straight into the caller's struct during the parse; others go through locals,
 * because their text needs converting or their absence must stay visible.
 */
#include "app/command_line.h"

#include <fmt/format.h>

#include "platform/cli/program_cli.h"
#include "platform/cli/quoted.h"
#include "platform/net/server_address.h"
#include "shell/scene_names.h"

namespace korvalin::app {

namespace {

// Longer than any scene name; a frame count beyond about nineteen days of play is a typing mistake.
constexpr std::size_t kMaxSceneNameBytes = 64;
constexpr std::uint64_t kMaxFrames = 100'000'000;
// A run of a fixed number of frames uses this seed unless told otherwise,
// so the same command gives the same picture.
constexpr std::uint64_t kScriptedRunSeed = 1;

// Builds the extra help sections at call time, so the scene names and the number of the last level
// follow the constants in scenes.
cli::ProgramInfo program_info() {
    return {"a tower-battle game",
            {{"Running without a window",
              {"--headless without --frames runs in real time until stopped with Ctrl+C;",
               "--headless --frames N runs N frames as fast as it can and ends;",
               "--headless --autoplay plays one level by itself and prints the outcome;",
               "--headless --replay FILE checks a replay: exit 0 when it ends as recorded, 1 when it diverges.",
               "--replay FILE without --headless plays the replay in the window.",
               "Without a display, run the window under a virtual one:",
               "xvfb-run -a korvalin --frames 30 --screenshot shot.png"}},
             {"Replays",
              {"The last ten levels played are kept as replays in the folder Replays beside the save file;",
               "--export-replay FILE copies the newest of them to FILE, to share it: another copy of the",
               "same version plays it with --replay FILE."}},
             {"Scenes",
              {fmt::format("{}, {}, {}, {}, {}, {} and {} to {}", scenes::Launch, scenes::Menu, scenes::Builder,
                           scenes::Settings, scenes::Lobby, scenes::Match, scenes::Level(1),
                           scenes::Level(scenes::LevelCount))}},
             {"Files",
              {"Saves.sqlite in --save-dir, else $XDG_DATA_HOME/korvalin, else $HOME/.local/share/korvalin"}}}};
}

}  // namespace

// Options bound directly to `out` are written during the parse, so after a refused combination it
// already holds parsed values. A caller should use it only when nothing is returned.
std::optional<int> read_command_line(int argc, const char* const* argv, CommandLine& out) {
    GameOptions& game = out.game;
    sdl::WindowOptions& window = out.window;
    CLI::App app{"Korvalin: a tower-battle game. Build a tower of up to five floors, arm it, and fight\n"
                 "the enemy's tower in fifty levels. Without options it opens a window on the launch scene.",
                 "korvalin"};
    const cli::ProgramInfo info = program_info();
    // CLI11 keeps references to the bound variables and fills them during the parse, so these
    // locals have to outlive the option table.
    std::string window_size;
    std::uint64_t seed = 0;
    int level = 0;

    // The option table: every option the game takes.
    auto* headless = app.add_flag("--headless", game.headless, "Run without a window and without sound");
    // The blank description keeps the validator's own label out of the help, where CLI11 would
    // append it to DIR.
    app.add_option("--assets", game.assets, "Folder of the game's data (default: the one installed with the program)")
        ->type_name("DIR")
        ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
    app.add_option("--save-dir", game.save_dir,
                   "Folder of the save file (default: the per-user data folder, see Files)")
        ->type_name("DIR")
        ->check([](const std::string& dir) {
            // A CLI11 check returns an empty string to accept and a message to refuse. Unlike
            // --assets, this folder need not exist yet; just the empty name is turned away.
            return dir.empty() ? std::string("needs a folder name, not \"\"") : std::string();
        });
    // Zero is refused here, which leaves 0 in game.frames free to mean "not given" when the
    // screenshot default is chosen below.
    auto* frames = app.add_option("--frames", game.frames,
                                  fmt::format("Stop after N frames of 1/60 s each, 1 to {} (default: run until quit)",
                                              kMaxFrames))
                       ->type_name("N")
                       ->check(cli::whole_number(1, kMaxFrames, fmt::format("frames are 1 to {}", kMaxFrames)));
    auto* seed_option =
        app.add_option(
               "--seed", seed,
               fmt::format("Seed of the random numbers (default: {} with --frames, so the same command gives the "
                           "same picture; else a fresh one each run)",
                           kScriptedRunSeed))
            ->type_name("N")
            ->check(cli::whole_number(0, UINT64_MAX, "a seed is a whole number from 0 to 18446744073709551615"));
    auto* scene = app.add_option("--scene", game.scene, "Scene to start in (default: the launch scene; see Scenes)")
                      ->type_name("NAME")
                      ->check([](const std::string& name) {
                          // Tests the form of the name, not whether such a scene exists. The limit
                          // counts bytes, so a name with multi-byte UTF-8 characters reaches it
                          // with fewer than 64 characters.
                          if (name.size() <= kMaxSceneNameBytes && is_printable_utf8(name) && !name.empty())
                              return std::string();
                          return fmt::format("a scene name is a word like {}, not {}", scenes::Menu,
                                             quoted_input(name));
                      });
    auto* autoplay = app.add_flag(
        "--autoplay", game.autoplay,
        "Let the game play a level by itself: watch it in the window, or with --headless get the outcome");
    auto* level_option =
        app.add_option("--level", level,
                       fmt::format("Start in level N (1 to {}); with --autoplay, the level it plays (default 1)",
                                   scenes::LevelCount))
            ->type_name("N")
            ->check(cli::whole_number(1, scenes::LevelCount, fmt::format("levels are 1 to {}", scenes::LevelCount)))
            ->excludes(scene);
    auto* size = app.add_option("--window", window_size,
                                "Size of the window (default 1280x720); the view is letterboxed into it")
                     ->type_name("WxH")
                     ->check([](const std::string& text) {
                         // Scratch values: the check wants just the verdict, and the accepted text
                         // is parsed again into the window options after all rules have passed.
                         int w = 0, h = 0;
                         return sdl::parse_window_size(text, w, h)
                                    ? std::string()
                                    : fmt::format("needs WIDTHxHEIGHT from 64x64 to 16384x16384, like 1280x720, not {}",
                                                  quoted_input(text));
                     });
    std::string server;
    app.add_option(
           "--server", server,
           fmt::format("Room service of the two-player mode as HOST or HOST:PORT (default: this machine, port {}; "
                       "with none running there the game hosts one itself)",
                       net::kDefaultPort))
        ->type_name("HOST[:PORT]")
        ->check([](const std::string& text) {
            std::string host;
            std::uint16_t port = 0;
            return net::parse_server_address(text, net::kDefaultPort, host, port)
                       ? std::string()
                       : fmt::format(
                             "needs a host name or address with an optional port 1 to 65535, like 127.0.0.1:{}, not {}",
                             net::kDefaultPort, quoted_input(text));
        });
    auto* room = app.add_option("--room", game.room,
                                "With --autoplay, play a two-player match in room NAME (joined, or created when "
                                "nobody holds it) instead of a level; headless, print its outcome")
                     ->type_name("NAME")
                     ->excludes(scene)
                     ->excludes(level_option);
    auto* fullscreen = app.add_flag("--fullscreen", window.fullscreen, "Fill the screen");
    auto* screenshot = app.add_option(
                              "--screenshot", window.screenshot,
                              "Save the last frame as a PNG file and end (30 frames when --frames is not given)")
                           ->type_name("FILE");
    std::string clock;
    app.add_option("--clock", clock, "Start the device's local clock at \"YYYY-MM-DD HH:MM\" (night scenery, seasons)")
        ->type_name("TIME")
        ->check([](const std::string& text) {
            return parse_clock_option(text)
                       ? std::string()
                       : fmt::format("needs a local date and time like \"2026-12-24 21:30\", not {}",
                                     quoted_input(text));
        });
    auto* frame_stats =
        app.add_option(
               "--frame-stats", window.frame_stats,
               "Write each frame's time in milliseconds to FILE, one line per frame, and the peak memory at the end")
            ->type_name("FILE");
    auto* replay = app.add_option("--replay", out.replay,
                                  "Play the replay FILE in the window; with --headless, check that it reaches its "
                                  "recorded result on its recorded frame (exit 0), or name the frame where it diverges "
                                  "(exit 1). It plays on a scratch save, never on yours")
                       ->type_name("FILE");
    auto* export_replay = app.add_option("--export-replay", out.export_replay,
                                         "Copy the newest replay kept beside the save (see Replays) to FILE and end")
                              ->type_name("FILE");
    auto* record = app.add_option("--record", out.record,
                                  "With --headless --autoplay, write the replay of the level played to FILE")
                       ->type_name("FILE");
    // In CLI11 an exclusion works in both directions, so the order on the command line is
    // irrelevant. --frames is missing from this list because it may limit a replay in the window;
    // just the headless combination is refused, after the parse.
    for (CLI::Option* other : {scene, level_option, autoplay, seed_option, room}) replay->excludes(other);
    replay->excludes(record);
    record->excludes(room);
    // --save-dir stays allowed, since it decides which save's Replays folder the newest replay is
    // taken from.
    for (CLI::Option* other : {replay, record, scene, level_option, autoplay, frames, seed_option, headless, room})
        export_replay->excludes(other);
    for (CLI::Option* windowed : {size, fullscreen, screenshot, frame_stats}) windowed->excludes(headless);
    cli::add_program_flags(app, info);

    // The checks below rely on count(), which is meaningful only once the parse has run.
    if (auto done = cli::parse(app, argc, argv)) return done;

    // Three options are involved, which pairwise exclusions cannot express: --autoplay --frames
    // 600 is fine in a window, and so is --headless --frames 600, but all three together are
    // refused.
    if (game.headless && game.autoplay && frames->count() > 0)
        return cli::usage_error(app, "--headless --autoplay plays the level to its end; leave out --frames");
    if (game.headless && game.autoplay && scene->count() > 0)
        return cli::usage_error(app, "--headless --autoplay plays a level; choose it with --level, not --scene");
    // With the exclusions above, this means a room is accepted only with --autoplay and without
    // --scene or --level.
    if (room->count() > 0 && !game.autoplay)
        return cli::usage_error(app, "--room names the room of an --autoplay match: add --autoplay");
    (void)autoplay;
    if (replay->count() > 0 && game.headless && frames->count() > 0)
        return cli::usage_error(app, "--headless --replay plays the replay to its end; leave out --frames");
    // Both flags are required, so together with the first rule a recorded run can never be cut
    // short by --frames.
    if (record->count() > 0 && !(game.headless && game.autoplay))
        return cli::usage_error(app, "--record writes the replay of a --headless --autoplay run");

    // The result is ignored because the option's check has already accepted this same text.
    // Without --window the size already in the options stays.
    if (!window_size.empty()) sdl::parse_window_size(window_size, window.width, window.height);
    // Asks whether the option was given, so that the local's initial 0 never overwrites the level
    // already in the game options.
    if (level_option->count() > 0) game.level = level;
    if (!clock.empty()) game.clock = parse_clock_option(clock);
    // Must come before the seed and the copy to window.frames, as both depend on it. --screenshot
    // shot.png alone gives 30 frames, therefore seed 1 and a window that also stops after 30; with
    // --frames 100 the count stays 100.
    if (!window.screenshot.empty() && game.frames == 0) game.frames = 30;
    // Presence is tested rather than the value, because 0 is a valid seed. --seed 0 --frames 30
    // keeps 0, --frames 30 alone takes 1, and with neither a seed nor a frame count game.seed is
    // left untouched.
    if (seed_option->count() > 0) game.seed = seed;
    else if (game.frames > 0) game.seed = kScriptedRunSeed;
    window.frames = game.frames;
    // Fills in the default port when the text names none: a bare HOST gets net::kDefaultPort.
    // Without --server the room service settings keep their defaults.
    if (!server.empty())
        net::parse_server_address(server, net::kDefaultPort, game.room_service.server_host,
                                  game.room_service.server_port);
    return std::nullopt;
}

}  // namespace korvalin::app
