#pragma once
// What the game's fuzz targets share: a scratch folder for the process, and
// a game (engine, every component type, a save store) that logs quietly.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "game/game.h"

namespace korvalin::fuzz {

// A folder of this process's own under $TMPDIR, removed at exit.
const std::filesystem::path& scratch();

// The game's data folder of the source tree.
std::filesystem::path assets();

// A fresh game on an empty save folder below scratch(), its log not echoed.
std::unique_ptr<Game> quiet_game(const std::filesystem::path& assets_dir = assets());

// Removes what a run left in `dir` (save files, data files).
void empty_folder(const std::filesystem::path& dir);

inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace korvalin::fuzz
