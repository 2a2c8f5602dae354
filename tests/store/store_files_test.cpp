// The store's file helpers: dated names for bad files, and removal with the
// write-ahead log and index that belong to a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <string>

#include "platform/store/store_files.h"
#include "store/store_test_support.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using store_test::read_bytes;
using store_test::ScratchDir;
using store_test::write_bytes;

// The whole string has to match: eight digits, a dash and six digits, as in 20261223-064501.
TEST(StoreFiles, LocalTimeStampIsDateDashTime) {
    EXPECT_TRUE(std::regex_match(local_time_stamp(), std::regex(R"(\d{8}-\d{6})"))) << local_time_stamp();
}

TEST(StoreFiles, MoveAsideNeverOverwritesAnEarlierBadFile) {
    const ScratchDir dir;
    const fs::path file = dir.path() / "Saves.sqlite";
    std::string error;
    const char* contents[] = {"first", "second", "third"};
    const char* expected_names[] = {"Saves.sqlite.broken-20261223-064501", "Saves.sqlite.broken-20261223-064501-2",
                                    "Saves.sqlite.broken-20261223-064501-3"};
    // The stamp is the same in every round, as when several bad files are moved within one second.
    // The first gets the plain name, and the following ones count up from -2.
    for (int i = 0; i < 3; ++i) {
        write_bytes(file, contents[i]);
        const std::optional<fs::path> moved = move_aside(file, "20261223-064501", error);
        ASSERT_TRUE(moved) << error;
        EXPECT_EQ(moved->filename(), expected_names[i]);
        EXPECT_FALSE(fs::exists(file));
    }
    // The contents are read only after all the moves, so a later move that replaced an earlier
    // file would be noticed.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(read_bytes(dir.path() / expected_names[i]), contents[i]);
}

TEST(StoreFiles, MoveAsideTakesTheLogAndIndexAlong) {
    const ScratchDir dir;
    const fs::path file = dir.path() / "Saves.sqlite";
    write_bytes(file, "main");
    write_bytes(dir.path() / "Saves.sqlite-wal", "log");
    write_bytes(dir.path() / "Saves.sqlite-shm", "index");
    std::string error;
    const std::optional<fs::path> moved = move_aside(file, "20261223-064501", error);
    ASSERT_TRUE(moved) << error;
    // The suffix goes after the complete new name, because SQLite looks for a log at the
    // database's own name plus "-wal". Moved this way, the bad file can still be opened together
    // with its log.
    EXPECT_EQ(read_bytes(dir.path() / "Saves.sqlite.broken-20261223-064501-wal"), "log");
    EXPECT_EQ(read_bytes(dir.path() / "Saves.sqlite.broken-20261223-064501-shm"), "index");
    // The trailing dash in the prefix matters: it matches the old -wal and -shm names but not the
    // moved files, which continue with a dot (Saves.sqlite.broken-...).
    EXPECT_TRUE(store_test::entries_starting_with(dir.path(), "Saves.sqlite-").empty());
}

TEST(StoreFiles, RemoveTakesCompanionsAndAcceptsAnAbsentFile) {
    const ScratchDir dir;
    const fs::path file = store_file_path(dir.path(), "Saves");
    EXPECT_EQ(file, dir.path() / "Saves.sqlite");
    std::string error;
    // The file does not exist yet, and having nothing to remove counts as success.
    EXPECT_TRUE(remove_store_file(file, error)) << error;
    write_bytes(file, "main");
    write_bytes(dir.path() / "Saves.sqlite-wal", "log");
    write_bytes(dir.path() / "Other.sqlite", "other");
    EXPECT_TRUE(remove_store_file(file, error)) << error;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(dir.path() / "Saves.sqlite-wal"));
    // A neighbour with the same extension must stay: only the named file and its companions go.
    EXPECT_TRUE(fs::exists(dir.path() / "Other.sqlite"));
}

TEST(StoreFiles, PlainFileNames) {
    const struct {
        const char* name;
        bool plain;
    } cases[] = {
        {"Saves", true}, {"Saves 2", true}, {"Spielstände", true}, {"", false},
        {".", false},    {"..", false},     {"a/b", false},        {"/Saves", false},
    };
    // The quotes in the message keep the empty name visible when that case fails.
    for (const auto& c : cases) EXPECT_EQ(is_plain_file_name(c.name), c.plain) << "'" << c.name << "'";
}

}  // namespace
}  // namespace korvalin
