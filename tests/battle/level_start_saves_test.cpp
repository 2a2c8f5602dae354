// A level's start on a save that already holds everything commits nothing:
// the store files are byte for byte the same after the second start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "game/game.h"
#include "support/temp_folder.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;

std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts the level, runs two frames (every Start) and closes the game.
void start_level(const fs::path& saves, const std::string& level) {
    Game game{KORVALIN_GAME_ASSETS, saves, 3};
    game.engine().log().set_echo(false);
    game.engine().scenes().load_now(level);
    for (int frame = 0; frame < 2; ++frame) game.engine().frame(1.0f / 60.0f);
}

TEST(LevelStartSaves, TheSecondStartOfALevelCommitsNothing) {
    for (const std::string level : {"Level1", "Level50"}) {
        const test::TempFolder saves("korvalin-level-start");
        start_level(saves.path(), level);
        const std::string file = bytes_of(saves.path() / "Saves.sqlite");
        const std::string log = bytes_of(saves.path() / "Saves.sqlite-wal");
        ASSERT_FALSE(file.empty()) << level << ": the first start wrote the seeds";

        start_level(saves.path(), level);
        EXPECT_EQ(bytes_of(saves.path() / "Saves.sqlite"), file) << level << ": the store file changed";
        EXPECT_EQ(bytes_of(saves.path() / "Saves.sqlite-wal"), log) << level << ": the log has new commits";
    }
}

}  // namespace
}  // namespace korvalin
