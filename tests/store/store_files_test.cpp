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

TEST(StoreFiles, SameFileContentComparesEveryByte) {
    const ScratchDir dir;
    const std::string big(200000, 'x');  // more than one block of the comparison
    struct Case {
        const char* what;
        std::string a, b;
        bool same;
    };
    // The long unequal pair has equal sizes and differs only at index 199999, so neither a size
    // check nor the first block can settle it. In the last case "abc" is a prefix of "abcd", which
    // a comparison that stops at the shorter end would call equal.
    const Case cases[] = {
        {"equal", "abc", "abc", true},
        {"equal and long", big, big, true},
        {"both empty", "", "", true},
        {"one byte differs", "abc", "abd", false},
        {"the last byte of a long file differs", big, big.substr(0, big.size() - 1) + "y", false},
        {"one is longer", "abc", "abcd", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(dir.path() / "a", c.a);
        write_bytes(dir.path() / "b", c.b);
        EXPECT_EQ(same_file_content(dir.path() / "a", dir.path() / "b"), c.same);
    }
    EXPECT_FALSE(same_file_content(dir.path() / "a", dir.path() / "missing"));
    // Even one path compared with itself gives false when nothing is there: true means that two
    // files were there to compare.
    EXPECT_FALSE(same_file_content(dir.path() / "missing", dir.path() / "missing"));
    EXPECT_FALSE(same_file_content(dir.path(), dir.path())) << "a directory is not a file";
}

TEST(StoreFiles, LocalTimeStampIsDateDashTime) {
    // regex_match must cover the whole string, so extra characters fail too. Only the shape is
    // checked, as in 20261223-064501, not the time itself.
    EXPECT_TRUE(std::regex_match(local_time_stamp(), std::regex(R"(\d{8}-\d{6})"))) << local_time_stamp();
}

TEST(StoreFiles, MoveAsideNeverOverwritesAnEarlierBadFile) {
    const ScratchDir dir;
    const fs::path file = dir.path() / "Saves.sqlite";
    std::string error;
    const char* contents[] = {"first", "second", "third"};
    const char* expected_names[] = {"Saves.sqlite.broken-20261223-064501", "Saves.sqlite.broken-20261223-064501-2",
                                    "Saves.sqlite.broken-20261223-064501-3"};
    // Each pass reuses the same stamp to force a name clash: the first move gets the plain name,
    // the next two get -2 and -3.
    for (int i = 0; i < 3; ++i) {
        write_bytes(file, contents[i]);
        const std::optional<fs::path> moved = move_aside(file, "20261223-064501", error);
        ASSERT_TRUE(moved) << error;
        EXPECT_EQ(moved->filename(), expected_names[i]);
        EXPECT_FALSE(fs::exists(file));
    }
    // Read back only after the last move, so that a later move overwriting an earlier file would
    // show.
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
    // The suffix follows the complete new name, because SQLite looks for a database's log at its
    // file name plus "-wal".
    EXPECT_EQ(read_bytes(dir.path() / "Saves.sqlite.broken-20261223-064501-wal"), "log");
    EXPECT_EQ(read_bytes(dir.path() / "Saves.sqlite.broken-20261223-064501-shm"), "index");
    // The dash in the prefix matches companions left under the old name but not the moved files,
    // which continue with ".broken".
    EXPECT_TRUE(store_test::entries_starting_with(dir.path(), "Saves.sqlite-").empty());
}

TEST(StoreFiles, RemoveTakesCompanionsAndAcceptsAnAbsentFile) {
    const ScratchDir dir;
    const fs::path file = store_file_path(dir.path(), "Saves");
    EXPECT_EQ(file, dir.path() / "Saves.sqlite");
    std::string error;
    // Nothing has been written yet, so this removal must count an absent file as success.
    EXPECT_TRUE(remove_store_file(file, error)) << error;
    write_bytes(file, "main");
    write_bytes(dir.path() / "Saves.sqlite-wal", "log");
    // A neighbouring store shows that removal goes by the file's own name and not by folder or
    // extension.
    write_bytes(dir.path() / "Other.sqlite", "other");
    EXPECT_TRUE(remove_store_file(file, error)) << error;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(dir.path() / "Saves.sqlite-wal"));
    EXPECT_TRUE(fs::exists(dir.path() / "Other.sqlite"));
}

TEST(StoreFiles, PlainFileNames) {
    // Joined to a folder with the path operator /, ".." would lead out of it and "/Saves" would
    // replace it.
    const struct {
        const char* name;
        bool plain;
    } cases[] = {
        {"Saves", true}, {"Saves 2", true}, {"Spielstände", true}, {"", false},
        {".", false},    {"..", false},     {"a/b", false},        {"/Saves", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_plain_file_name(c.name), c.plain) << "'" << c.name << "'";
}

}  // namespace
}  // namespace korvalin
