#pragma once
// Start-up of the game: the engine with every component type, the save
// store, the first scene, and the frame loop.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/engine.h"
#include "platform/store/save_store.h"

namespace korvalin {

struct GameOptions {
    bool headless = false;
    std::filesystem::path assets;
    std::filesystem::path save_dir;
    std::uint64_t frames = 0;
    std::uint64_t seed = 0;
    std::string scene;
    bool autoplay = false;  // play one level headless by itself and print the outcome
    int level = 1;          // the level an autoplay run plays
    std::optional<LocalDateTime> clock;  // the device's local date and time to start from (screenshots)
};

// "YYYY-MM-DD HH:MM" as a local date and time, or nothing when it is not one.
std::optional<LocalDateTime> parse_clock_option(const std::string& text);

// Registers every component type of the game's own.
void register_game_types(TypeRegistry& types);

// The folder of the game's data: --assets, else next to the program, else the source tree's.
std::filesystem::path find_assets(const std::filesystem::path& given);

// An engine with the game's types and a save store in `save_dir`. Tools may
// register component types of their own beside the game's (`extra_types`).
class Game {
public:
    Game(const std::filesystem::path& assets, const std::filesystem::path& save_dir, std::uint64_t seed,
         std::function<void(TypeRegistry&)> extra_types = {});
    Engine& engine() { return *engine_; }
    SaveStore& store() { return *store_; }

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

// Loads the first scene and runs the frames: in the window when one is given
// and the options are not headless, else headless at 60 frames a second.
int run_game(const GameOptions& options, const WindowLoop& window = {});

}  // namespace korvalin
