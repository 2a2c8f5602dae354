/*
 * Builds games for the fuzz targets on one saves folder inside a scratch directory that lives as
 * long as the process.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/store/temp_folder.h"

namespace korvalin::fuzz {

namespace fs = std::filesystem;

const fs::path& scratch() {
    static const TempFolder folder("korvalin-fuzz");
    return folder.path();
}

fs::path assets() { return KORVALIN_FUZZ_ASSETS; }

std::unique_ptr<Game> quiet_game(const fs::path& assets_dir) {
    const fs::path saves = scratch() / "saves";
    // The folder is the same for each game, so a second call deletes the saves of one still alive.
    empty_folder(saves);
    auto game = std::make_unique<Game>(assets_dir, saves, 1);
    game->engine().log().set_echo(false);
    return game;
}

void empty_folder(const fs::path& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
}

}  // namespace korvalin::fuzz
