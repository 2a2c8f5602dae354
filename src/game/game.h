#pragma once
// Start-up of the game: the engine with every component type, the save
// store, the first scene, and the frame loop.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/core/engine.h"
#include "platform/net/client_settings.h"
#include "platform/net/room_client.h"
#include "platform/store/save_store.h"

namespace korvalin {

// Makes the client of the room service: the program's network transport.
// A program without one has no online play.
using RoomTransport = std::function<std::unique_ptr<net::RoomClient>(net::ClientSettings)>;

class Game;

struct GameOptions {
    bool headless = false;
    std::filesystem::path assets;
    std::filesystem::path save_dir;     // empty: the per-user data folder
    std::uint64_t frames = 0;           // 0: until the game quits (headless: paced to real time)
    std::optional<std::uint64_t> seed;  // nothing: a fresh seed each run
    std::string scene;
    bool autoplay = false;               // the autoplay plays one level (headless: prints the outcome)
    std::string room;                    // with autoplay: a match in this room (joined or created), not a level
    std::optional<int> level;            // the level to start in; an autoplay run plays level 1 without it
    std::function<bool()> interrupted;   // asked each headless frame; true ends the run
    std::optional<LocalDateTime> clock;  // the device's local date and time to start from
    // Where the two-player mode finds its room service (this machine's by
    // default), and how the game hosts one itself when none answers here.
    net::ClientSettings room_service;
    RoomTransport room_transport;  // empty: no online play
    // Called once the game is made and before its first scene loads (the
    // program installs its replays there).
    std::function<void(Game&)> prepare;
};

// "YYYY-MM-DD HH:MM" as a local date and time, or nothing when it is not one.
std::optional<LocalDateTime> parse_clock_option(const std::string& text);

// A scene or level the data folder does not have: a wrong command line.
class UnknownScene : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The scene the options start in: --scene, the level of --level, or the
// first of the scene list. Throws UnknownScene naming the scenes there are.
std::string first_scene(const AssetLibrary& assets, const GameOptions& options);

// Loads the scene the options start in, with the music manager that the
// launch scene would have made when it is another scene (--scene, --level,
// --autoplay).
void load_first_scene(Engine& engine, const GameOptions& options);
// Makes the music manager that the launch scene makes, where there is none
// (a data folder without its template, as the tests' small ones, has none).
void make_music_manager_if_missing(Engine& engine);

// Registers every component type of the game's own.
void register_game_types(TypeRegistry& types);

// The folder of the game's data: --assets, else where an installed copy keeps
// it relative to the program, else above the program, else the source tree's.
std::filesystem::path find_assets(const std::filesystem::path& given);

// An engine with the game's types and a save store in `save_dir`. Tools may
// register component types of their own beside the game's (`extra_types`).
// The store writes to the engine's log and the engine's components use the
// store, so the destructor takes them apart in an order of its own (see there).
class Game {
public:
    Game(const std::filesystem::path& assets, const std::filesystem::path& save_dir, std::uint64_t seed,
         std::function<void(TypeRegistry&)> extra_types = {}, SaveStore::Options store = {});
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    Engine& engine() { return *engine_; }
    SaveStore& store() { return *store_; }
    // The room service this game's two-player mode uses, reached through
    // `transport`; until it is called the game has none. The game's log gets
    // the client layer's lines.
    void use_room_service(net::ClientSettings settings, RoomTransport transport);

private:
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<SaveStore> store_;
};

// The windowed frame loop, given by the program: this library has no window
// code. It runs the frames of an engine whose first scene is loaded and
// returns the exit code.
using WindowLoop = std::function<int(Engine& engine)>;

// Plays `options.level` with the tower in the store, the player's side driven
// by the autoplay; prints one line: won or lost, stars, seconds of game time.
int run_autoplay(const GameOptions& options);

// Plays a match in `options.room` against whoever joins it there, the
// player's side driven by the match autoplay, in real time; prints one line
// ("match won: WHY", "match lost: WHY", "match over: WHY") and returns 0 when the match
// ended within `limit_seconds`, else says so and returns 1.
int run_match_autoplay(const GameOptions& options, double limit_seconds);

// The game as the options start it, its first scene loaded: what run_game
// runs, and the browser game steps one frame at a time.
std::unique_ptr<Game> start_game(const GameOptions& options, SaveStore::Options store = {});

// Loads the first scene and runs the frames: in the window when one is given
// and the options are not headless, else headless at 60 frames a second
// (as fast as it goes with `frames`, paced to real time without).
int run_game(const GameOptions& options, const WindowLoop& window = {});

}  // namespace korvalin
