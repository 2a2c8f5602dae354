/*
 * Gives a fuzz process one scratch directory, made on the first scratch() call and removed by a
 * static's destructor at exit, and builds games whose save folder below it is emptied first.
 */
#include "fuzz_support.h"

#include <stdlib.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace korvalin::fuzz {

namespace fs = std::filesystem;

namespace {

struct Scratch {
    Scratch() {
        // mkdtemp replaces the X's in place, so it needs a writable string, and path is set only
        // afterwards.
        std::string pattern = (fs::temp_directory_path() / "korvalin-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~Scratch() {
        // With an error_code a failed removal is ignored; an exception leaving a destructor would
        // end the process.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

}  // namespace

const fs::path& scratch() {
    static const Scratch folder;
    return folder.path;
}

fs::path assets() { return KORVALIN_FUZZ_ASSETS; }

std::unique_ptr<Game> quiet_game(const fs::path& assets_dir) {
    const fs::path saves = scratch() / "saves";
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
