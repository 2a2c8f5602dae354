// The store's file and directory: files that are not a readable store are
// moved aside, a directory that cannot be made is a clear error, and the
// default location follows the XDG rules.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/store/save_store.h"
#include "store/store_test_support.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using store_test::CapturedLog;
using store_test::ScratchDir;

// A store file with enough values to span many pages. Closing the store
// copies its log into the file, so the log is dropped: the file stands alone,
// as when it was copied without it (and without the copy of the last exit).
void write_big_store(const fs::path& dir) {
    {
        // Declared before the store, so it is destroyed after it and is still there for whatever
        // the store logs while closing.
        Log quiet;
        quiet.set_echo(false);
        SaveStore store(dir, quiet);
        // 300 values of 200 characters make 60,000 bytes of text, so a file cut in half, or to its
        // first 100 bytes, is certain to have lost stored data. The letter repeats every 26 keys:
        // Name27 holds 200 times 'b'.
        for (int i = 0; i < 300; ++i)
            store.WriteText("Name" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
    }
    // Must come after the block above has closed the store, or values still held only in the log
    // would be lost. A name that does not exist is no error for fs::remove.
    fs::remove(dir / "Saves.sqlite-wal");
    // With this copy left in place, the store could restore it, and the tests that expect an empty
    // start from a bad file would find Name0 again.
    fs::remove(dir / "Saves.sqlite.last-good");
}

// One case of the parameterized test. The name becomes part of the test's name, so it must be
// unique and hold no spaces or hyphens. `make` is a plain function pointer, so the lambdas below
// cannot capture anything and get all they need from the path.
struct BadFile {
    const char* name;
    // Puts the bad file at `file` (dir / "Saves.sqlite").
    void (*make)(const fs::path& file);
};

const BadFile kBadFiles[] = {
    {"Garbage",
     [](const fs::path& file) {
         std::string bytes;
         // Fixed arithmetic instead of random bytes, so each run tests the same file. The first
         // bytes are 13, 151 and 38, which is not how an SQLite header begins.
         for (int i = 0; i < 8192; ++i) bytes += static_cast<char>((i * 7919 + 13) % 251);
         store_test::write_bytes(file, bytes);
     }},
    {"ShortText", [](const fs::path& file) { store_test::write_bytes(file, "not a save file\n"); }},
    {"HeaderOnly",
     [](const fs::path& file) {
         write_big_store(file.parent_path());
         // An SQLite header is 100 bytes long. What remains names a valid format but has no
         // complete page behind it, so a check of the header alone would accept this file.
         fs::resize_file(file, 100);
     }},
    {"TruncatedStore",
     [](const fs::path& file) {
         write_big_store(file.parent_path());
         // The first half still has a good header and the start of the schema, so the damage shows
         // only when the store looks for pages that are gone.
         fs::resize_file(file, fs::file_size(file) / 2);
     }},
    {"OtherProgramsDatabase",
     [](const fs::path& file) {
         // A sound database that SQLite opens without complaint. Only the missing mark and the
         // foreign table show that it is not a store, so "SQLite can read it" must not be the
         // whole test.
         store_test::run_sql(file, "CREATE TABLE highscores(player TEXT, score INTEGER);"
                                   "INSERT INTO highscores VALUES('ada', 42);");
     }},
    // SQLite reports "unsupported file format" for a schema format it does not know.
    {"UnsupportedSchemaFormat",
     [](const fs::path& file) {
         write_big_store(file.parent_path());
         std::string bytes = store_test::read_bytes(file);
         // Byte 47 is the low byte of the big-endian schema format number at offsets 44 to 47.
         // SQLite knows the formats 1 to 4, so 9 is refused although every other byte is intact.
         bytes[47] = 9;
         store_test::write_bytes(file, bytes);
     }},
    // A later file format version: SQLite would open it for reading only.
    {"LaterWriteVersion",
     [](const fs::path& file) {
         write_big_store(file.parent_path());
         std::string bytes = store_test::read_bytes(file);
         // Byte 18 is the write version and byte 19 the read version. Only the first is raised, so
         // reading still works and the store has to notice that its writes would fail.
         bytes[18] = 3;
         store_test::write_bytes(file, bytes);
     }},
    // Our mark and table names, but keys that need not be unique: a write
    // would add rows the seal does not count.
    {"OurTablesWithoutTheirKey",
     [](const fs::path& file) {
         // The seal row agrees with the empty table, 0 rows and a sum of 0, so comparing the two
         // finds nothing wrong. The table's definition has to be checked as well.
         store_test::run_sql(file, "PRAGMA application_id=1263687244;"
                                   "CREATE TABLE saves(key TEXT, type INTEGER, value, crc INTEGER);"
                                   "CREATE TABLE seal(id INTEGER PRIMARY KEY, rows INTEGER, sum INTEGER);"
                                   "INSERT INTO seal VALUES(0, 0, 0);");
     }},
    // A trigger would run its own SQL with every write the game makes.
    {"OurStoreWithATrigger",
     [](const fs::path& file) {
         write_big_store(file.parent_path());
         // Creating the trigger does not fire it, so the rows and their checksums are still right.
         // What gives the file away is the extra schema entry, and the next inserted row would
         // empty the table.
         store_test::run_sql(file, "CREATE TRIGGER wipe AFTER INSERT ON saves BEGIN DELETE FROM saves; END;");
     }},
    {"OurMarkWithoutOurTable",
     [](const fs::path& file) {
         // The same mark as in a real store, but no saves table: the mark alone must not be enough
         // to accept a file.
         store_test::run_sql(file, "PRAGMA application_id=1263687244; CREATE TABLE notes(text TEXT);");
     }},
};

// googletest builds a new fixture for each case, so no case sees the files or log lines of
// another. Within a case both stores share the directory, which lets the second one open what the
// first left.
class SaveStoreBadFile : public ::testing::TestWithParam<BadFile> {
protected:
    ScratchDir dir;
    CapturedLog log;
};

// Runs each bad file through two launches. The first must move the file aside with one warning and
// start empty; the second must find a sound store holding what the first one wrote.
TEST_P(SaveStoreBadFile, IsMovedAsideAndTheGameStartsEmpty) {
    const fs::path file = dir.path() / "Saves.sqlite";
    GetParam().make(file);
    // Read after the file is made and before a store opens it, because the store then puts a new
    // file under this name.
    const std::string original = store_test::read_bytes(file);
    {
        SaveStore store(dir.path(), log.log());
        EXPECT_EQ(log.warnings(), 1u) << log.all();
        EXPECT_EQ(log.errors(), 0u) << log.all();
        // Name0 is a key of the big store that several cases are made from. In the truncated file
        // some rows might still be readable, but nothing is carried over from a file that was
        // refused.
        EXPECT_FALSE(store.Exists("Name0"));
        EXPECT_FALSE(store.Exists("Coin"));
        // Gives the replacement file a value, so the reopening below proves that it was really
        // saved and not only usable in memory.
        store.WriteInt("Coin", 100);
    }

    const auto moved = store_test::entries_starting_with(dir.path(), "Saves.sqlite.broken-");
    // An ASSERT, not an EXPECT, because moved[0] is read below and would be out of range for an
    // empty list.
    ASSERT_EQ(moved.size(), 1u);
    // The whole name has to match: eight digits, a hyphen, six digits and nothing after them, as
    // in "Saves.sqlite.broken-12345678-123456". A moved log with "-wal" at its end would fail
    // here.
    EXPECT_TRUE(std::regex_match(moved[0].filename().string(), std::regex(R"(Saves\.sqlite\.broken-\d{8}-\d{6})")))
        << moved[0];
    EXPECT_EQ(store_test::read_bytes(moved[0]), original) << "the bad file is kept as it was";
    EXPECT_TRUE(log.all().find(moved[0].string()) != std::string::npos) << "the warning names the new place";

    // Drops the warning of the first launch, so the empty log expected below speaks for the second
    // launch alone.
    log.clear();
    const SaveStore reopened(dir.path(), log.log());
    EXPECT_EQ(reopened.ReadInt("Coin"), 100);
    EXPECT_EQ(log.all(), "") << "the new file is a good store";
}

// Makes one test from each row of the table, so a new bad file needs only a new row. The row's
// name ends the test's name, as in
// "Files/SaveStoreBadFile.IsMovedAsideAndTheGameStartsEmpty/Garbage".
INSTANTIATE_TEST_SUITE_P(Files, SaveStoreBadFile, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFile>& param_info) {
                             return std::string(param_info.param.name);
                         });

// Stores opened one after another in a test write to the same log, so warning counts add up over
// launches unless the test clears the log in between.
class SaveStoreFiles : public ::testing::Test {
protected:
    ScratchDir dir;
    CapturedLog log;
};

// Opening a FIFO for reading normally blocks until a writer comes, and reading /dev/zero never
// reaches an end. The store therefore has to look at the kind of file before it reads; if it did
// not, this test would hang instead of failing.
TEST_F(SaveStoreFiles, AFileThatIsNotRegularIsMovedAsideNotWaitedOn) {
    const struct {
        const char* name;
        const char* file;
        // An ASSERT inside one of these lambdas leaves only the lambda, so after a failed mkfifo
        // the test still goes on with the case.
        void (*make)(const fs::path& at);
    } cases[] = {
        {"a FIFO as the file", "Saves.sqlite", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"a FIFO as the log", "Saves.sqlite-wal", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"/dev/zero as the file", "Saves.sqlite", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A directory and a log for each case, so the count of one moved entry below is not
        // disturbed by earlier cases.
        const ScratchDir scratch;
        CapturedLog start_log;
        c.make(scratch.path() / c.file);
        {
            SaveStore store(scratch.path(), start_log.log());
            EXPECT_FALSE(store.Exists("Coin"));
            store.WriteInt("Coin", 100);
        }
        EXPECT_NE(start_log.all().find("not a regular file"), std::string::npos) << start_log.all();
        // Also one in the log's case: there was no main file to move, and the moved log gets a
        // name with the same beginning.
        EXPECT_EQ(store_test::entries_starting_with(scratch.path(), "Saves.sqlite.broken-").size(), 1u);
        const SaveStore reopened(scratch.path(), start_log.log());
        EXPECT_EQ(reopened.ReadInt("Coin"), 100);
    }
}

TEST_F(SaveStoreFiles, AnEmptyFileIsAnEmptyStore) {
    // SQLite takes a file of zero bytes for a new, empty database, so this is no damage and must
    // cause neither a warning nor a moved file.
    store_test::write_bytes(dir.path() / "Saves.sqlite", "");
    {
        SaveStore store(dir.path(), log.log());
        EXPECT_FALSE(store.Exists("Coin"));
        store.WriteInt("Coin", 3);
    }
    EXPECT_EQ(log.all(), "");
    EXPECT_TRUE(store_test::entries_starting_with(dir.path(), "Saves.sqlite.broken").empty());
    const SaveStore reopened(dir.path(), log.log());
    EXPECT_EQ(reopened.ReadInt("Coin"), 3);
}

// The two launches follow each other at once and may fall in the same second, while the time in
// the new name counts only whole seconds. The second move must still find a free name, or it would
// overwrite the first bad file.
TEST_F(SaveStoreFiles, EachBadFileIsKeptUnderItsOwnName) {
    const fs::path file = dir.path() / "Saves.sqlite";
    store_test::write_bytes(file, "first bad file");
    { const SaveStore store(dir.path(), log.log()); }
    store_test::write_bytes(file, "second bad file");
    { const SaveStore store(dir.path(), log.log()); }

    // The first bad file was replaced by a good store whose log is moved with
    // the second bad file: it belongs to the name, not to the bytes.
    std::vector<fs::path> moved;
    for (const fs::path& path : store_test::entries_starting_with(dir.path(), "Saves.sqlite.broken-"))
        if (!path.string().ends_with("-wal")) moved.push_back(path);
    ASSERT_EQ(moved.size(), 2u) << log.all();
    // Either order is accepted, because which of the two names is listed first is not part of what
    // is tested.
    std::string contents = store_test::read_bytes(moved[0]) + "|" + store_test::read_bytes(moved[1]);
    EXPECT_TRUE(contents == "first bad file|second bad file" || contents == "second bad file|first bad file")
        << contents;
    EXPECT_EQ(log.warnings(), 2u);
}

TEST_F(SaveStoreFiles, AFileReplacedBesideTheOldLogIsNotMixedWithIt) {
    // The log stays beside the file between launches; a file put in its
    // place must be judged on its own bytes, not with the old log's pages.
    { SaveStore(dir.path(), log.log()).WriteInt("Coin", 100); }
    // The precondition of the test: without an old log beside the file there would be nothing to
    // mix with the new one.
    ASSERT_TRUE(fs::exists(dir.path() / "Saves.sqlite-wal"));
    // Otherwise the store could restore Coin from the copy, and the check that Coin is gone would
    // fail for a reason that has nothing to do with the log.
    fs::remove(dir.path() / "Saves.sqlite.last-good");
    // The foreign database is built in another directory because SQLite finds a log by the file's
    // name: built here, it would meet the old "Saves.sqlite-wal" already while being made.
    const ScratchDir elsewhere;
    store_test::run_sql(elsewhere.path() / "scores.db", "CREATE TABLE highscores(player TEXT, score INTEGER);");
    const std::string foreign = store_test::read_bytes(elsewhere.path() / "scores.db");
    store_test::write_bytes(dir.path() / "Saves.sqlite", foreign);

    const SaveStore store(dir.path(), log.log());
    EXPECT_FALSE(store.Exists("Coin"));
    EXPECT_EQ(log.warnings(), 1u) << log.all();
    const auto moved = store_test::entries_starting_with(dir.path(), "Saves.sqlite.broken-");
    ASSERT_FALSE(moved.empty());
    // Needs the database itself to come first in the list, ahead of a log moved along with it.
    EXPECT_EQ(store_test::read_bytes(moved[0]), foreign);
}

TEST_F(SaveStoreFiles, AFileFromBeforeChecksumsIsUpgradedItsUnreadableRowsSkipped) {
    const fs::path file = dir.path() / "Saves.sqlite";
    // The columns are key, type and value. A float is kept as the integer of its bit pattern:
    // 1056964608 is 0x3F000000, which has sign 0, exponent 126 and fraction 0, so 2^(126-127) =
    // 0.5. The last row exceeds 2147483647, the largest 32-bit int.
    store_test::write_store_without_checksums(file,
                                              "INSERT INTO saves VALUES('Coin', 0, 250);"
                                              "INSERT INTO saves VALUES('Volume', 1, 1056964608);"  // 0.5f
                                              "INSERT INTO saves VALUES('Name', 3, 'Kara');"
                                              "INSERT INTO saves VALUES('Star', 0, 'viel');"  // int holding text
                                              "INSERT INTO saves VALUES('Level', 9, 4);"      // a type we never wrote
                                              "INSERT INTO saves VALUES('Etagen', 0, 99999999999);");  // beyond 32 bits
    {
        SaveStore store(dir.path(), log.log());
        EXPECT_EQ(store.ReadInt("Coin"), 250);
        EXPECT_EQ(store.ReadFloat("Volume"), 0.5f);
        EXPECT_EQ(store.ReadText("Name"), "Kara");
        EXPECT_FALSE(store.Exists("Star"));
        EXPECT_FALSE(store.Exists("Level"));
        EXPECT_FALSE(store.Exists("Etagen"));
        // The three unreadable rows share a single warning.
        EXPECT_EQ(log.warnings(), 1u) << log.all();
        // A write into the upgraded file, so the next launch checks a row changed after the
        // upgrade (Coin) as well as one carried over by it (Name).
        store.WriteInt("Coin", 300);
    }
    EXPECT_TRUE(store_test::entries_starting_with(dir.path(), "Saves.sqlite.broken").empty())
        << "a few bad rows do not cost the good ones";

    // Upgraded: the next launch checks every row and finds nothing amiss.
    log.clear();
    const SaveStore reopened(dir.path(), log.log());
    EXPECT_EQ(reopened.ReadInt("Coin"), 300);
    EXPECT_EQ(reopened.ReadText("Name"), "Kara");
    EXPECT_EQ(log.all(), "");
}

TEST_F(SaveStoreFiles, AFileWhoseSealCountsNoCommitsYetIsGivenTheCountItsValuesKept) {
    {
        SaveStore store(dir.path(), log.log());
        store.WriteInt("Coin", 777);
        store.WriteText("Name", "Kara");
    }
    // The seal as it was before it counted commits.
    store_test::run_sql(dir.path() / "Saves.sqlite", "ALTER TABLE seal DROP COLUMN generation");
    // With the column dropped and this file removed, neither the database nor its directory entry
    // beside it gives the next store a count to compare with.
    fs::remove(dir.path() / "Saves.sqlite-generation");
    // The first start has to supply the missing count and the second has to accept what the first
    // left. Star is new in the first and goes from 0 to 1 in the second, so both sessions commit a
    // change.
    for (int start = 0; start < 2; ++start) {
        SaveStore store(dir.path(), log.log());
        EXPECT_EQ(store.ReadInt("Coin"), 777);
        EXPECT_EQ(store.ReadText("Name"), "Kara");
        store.WriteInt("Star", start);
    }
    EXPECT_EQ(log.all(), "");
    EXPECT_TRUE(store_test::entries_starting_with(dir.path(), "Saves.sqlite.broken").empty());
}

// The clean exit of the first block leaves the copy that every round restores. Each round then
// damages the file the round before restored, so all four start from the same three values.
TEST_F(SaveStoreFiles, AChangedValueIsDetectedAndTheLastGoodStateRestored) {
    {
        SaveStore store(dir.path(), log.log());
        store.WriteInt("Coin", 777);
        store.WriteInt("Star", 9);
        store.WriteFloat("Volume", 0.5f);
    }
    const fs::path file = dir.path() / "Saves.sqlite";
    // Each changes what one row holds, as a damaged sector or an editor would.
    for (const char* tamper :
         {"UPDATE saves SET value = 768 WHERE key = 'Coin'",
          "UPDATE saves SET type = 3, value = 'viel' WHERE key = 'Star'", "DELETE FROM saves WHERE key = 'Volume'",
          "INSERT INTO saves VALUES('Level', 0, 50, 0)"}) {
        SCOPED_TRACE(tamper);
        log.clear();
        // The statements leave the checksums and the seal as they were. 768 is as valid an int as
        // 777, so only the row's checksum can tell; the deleted row takes its checksum with it, so
        // only the seal can miss it; the added row was never sealed.
        store_test::run_sql(file, tamper);
        // Read after the statement has run and before the store opens, so these are exactly the
        // bytes that must turn up in the moved file.
        const std::string damaged = store_test::read_bytes(file);
        const auto moved_files = [this] {
            std::vector<fs::path> files;
            for (const auto& path : store_test::entries_starting_with(dir.path(), "Saves.sqlite.broken-"))
                if (!path.string().ends_with("-wal")) files.push_back(path);
            return files;
        };
        // Files moved in earlier rounds stay in the directory, so the count is compared with the
        // one before: 0 to 1 in the first round, 3 to 4 in the last.
        const auto before = moved_files().size();
        {
            const SaveStore store(dir.path(), log.log());
            EXPECT_EQ(store.ReadInt("Coin"), 777);
            EXPECT_EQ(store.ReadInt("Star"), 9);
            EXPECT_EQ(store.ReadFloat("Volume"), 0.5f);
            EXPECT_FALSE(store.Exists("Level"));
            EXPECT_EQ(log.warnings(), 1u) << log.all();
            EXPECT_NE(log.all().find("restored the saves kept at the last clean exit"), std::string::npos) << log.all();
        }
        const auto moved = moved_files();
        ASSERT_EQ(moved.size(), before + 1);
        bool kept = false;
        // Searches all the moved files, since the list does not say which of them this round
        // added.
        for (const auto& path : moved) kept = kept || store_test::read_bytes(path) == damaged;
        EXPECT_TRUE(kept) << "the damaged file is kept as it was";
    }
}

TEST_F(SaveStoreFiles, AMissingFileIsRestoredFromItsLastGoodCopyWhichIsKept) {
    {
        SaveStore store(dir.path(), log.log());
        store.WriteInt("Coin", 777);
        store.WriteBool("CoinsAnfang", true);
    }
    const fs::path file = dir.path() / "Saves.sqlite";
    const fs::path good = dir.path() / "Saves.sqlite.last-good";
    const std::string good_bytes = store_test::read_bytes(good);
    for (const char* left : {"the log and the last-good copy", "the last-good copy"}) {
        SCOPED_TRACE(left);
        log.clear();
        fs::remove(file);
        // Compares the text through string_view; two char pointers compared with == would only
        // compare addresses. The second round thus starts with the copy alone, the first with the
        // old log still beside it.
        if (std::string_view(left) == "the last-good copy") fs::remove(dir.path() / "Saves.sqlite-wal");
        {
            SaveStore store(dir.path(), log.log());
            EXPECT_EQ(store.ReadInt("Coin"), 777);
            EXPECT_TRUE(store.ReadBool("CoinsAnfang"));
            EXPECT_EQ(log.warnings(), 1u) << log.all();
            EXPECT_NE(log.all().find("it is missing"), std::string::npos) << log.all();
            EXPECT_NE(log.all().find("restored the saves kept at the last clean exit"), std::string::npos) << log.all();
        }
        EXPECT_EQ(store_test::read_bytes(good), good_bytes) << "the copy is never overwritten by less";
    }
}

// The copy kept at a clean exit is rewritten only when the file differs from
// it: a session that changed nothing costs no copy and no syncs, and a file
// that holds commits the copy lacks (the last exit was not clean) is copied.
TEST_F(SaveStoreFiles, TheLastGoodCopyIsRewrittenOnlyWhenTheFileDiffersFromIt) {
    const fs::path good = dir.path() / "Saves.sqlite.last-good";
    const fs::path witness = dir.path() / "witness";
    // A second name for the copy as it is now: a rewritten copy is a new file
    // renamed over the old one, which then keeps the witness name only.
    const auto watch_copy = [&] {
        fs::remove(witness);
        // The link gives the copy a second name, so its link count is 2. When a new file is
        // renamed over the copy, the old one is left with one name and the count falls to 1. An
        // old witness has to go first, because creating a link over an existing name fails.
        fs::create_hard_link(good, witness);
    };
    const auto copy_unchanged = [&] { return fs::hard_link_count(witness) == 2; };
    { SaveStore(dir.path(), log.log()).WriteInt("Coin", 777); }
    watch_copy();
    {
        SaveStore store(dir.path(), log.log());
        EXPECT_EQ(store.ReadInt("Coin"), 777);
        store.WriteInt("Coin", 777);  // the value it holds: no change
    }
    EXPECT_TRUE(copy_unchanged()) << "a session without changes keeps the copy as it is";

    // The copy while Coin is still 777. Put back later, it is intact but one commit behind the
    // file, which holds 778.
    const std::string old_copy = store_test::read_bytes(good);
    { SaveStore(dir.path(), log.log()).WriteInt("Coin", 778); }
    EXPECT_FALSE(copy_unchanged()) << "a change is copied at the exit";

    // As after an exit that was not clean: the file holds a commit the copy lacks.
    store_test::write_bytes(good, old_copy);
    // A new witness is needed: the rewrite before has left the old one pointing at a file that is
    // no longer the copy.
    watch_copy();
    { const SaveStore store(dir.path(), log.log()); }
    EXPECT_FALSE(copy_unchanged());
    EXPECT_EQ(store_test::read_bytes(good), store_test::read_bytes(dir.path() / "Saves.sqlite"));
    fs::remove(witness);
    // With the file gone, 778 can only come from the copy, which shows that the rewritten copy can
    // really be restored.
    fs::remove(dir.path() / "Saves.sqlite");
    const SaveStore restored(dir.path(), log.log());
    EXPECT_EQ(restored.ReadInt("Coin"), 778) << log.all();
}

TEST_F(SaveStoreFiles, ALogWithoutItsFileIsMovedAsideNotReplayedIntoANewOne) {
    {
        SaveStore store(dir.path(), log.log());
        store.WriteInt("Coin", 777);
        // A log with frames, as a kill leaves it: copied before the clean exit spends it.
        store_test::write_bytes(dir.path() / "kept-wal", store_test::read_bytes(dir.path() / "Saves.sqlite-wal"));
    }
    fs::remove(dir.path() / "Saves.sqlite");
    fs::remove(dir.path() / "Saves.sqlite.last-good");
    // Done after the store has closed, and replaces the log left by the clean exit. The name
    // "kept-wal" kept these frames out of the store's reach until now.
    fs::rename(dir.path() / "kept-wal", dir.path() / "Saves.sqlite-wal");
    const SaveStore store(dir.path(), log.log());
    EXPECT_FALSE(store.Exists("Coin"));
    EXPECT_EQ(log.warnings(), 1u) << log.all();
    EXPECT_NE(log.all().find("it is missing"), std::string::npos) << log.all();
    const auto moved = store_test::entries_starting_with(dir.path(), "Saves.sqlite.broken-");
    // Only the log is there to be moved, so exactly one entry is expected.
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(moved[0].string().ends_with("-wal")) << moved[0];
}

TEST_F(SaveStoreFiles, ADamagedLastGoodCopyIsNotUsed) {
    { SaveStore(dir.path(), log.log()).WriteInt("Coin", 777); }
    store_test::run_sql(dir.path() / "Saves.sqlite.last-good", "UPDATE saves SET value = 5000 WHERE key = 'Coin'");
    // The file has to be damaged too, or the store would have no reason to turn to the copy.
    // Neither 768 nor 5000 may be read afterwards, since neither value matches its checksum.
    store_test::run_sql(dir.path() / "Saves.sqlite", "UPDATE saves SET value = 768 WHERE key = 'Coin'");
    const SaveStore store(dir.path(), log.log());
    EXPECT_FALSE(store.Exists("Coin"));
    EXPECT_EQ(log.warnings(), 1u) << log.all();
    EXPECT_NE(log.all().find("cannot be used"), std::string::npos) << log.all();
}

TEST_F(SaveStoreFiles, EraseFileAlsoRemovesTheLastGoodCopy) {
    { SaveStore(dir.path(), log.log()).WriteInt("Coin", 777); }
    ASSERT_TRUE(fs::exists(dir.path() / "Saves.sqlite.last-good"));
    {
        SaveStore store(dir.path(), log.log());
        store.EraseFile("Saves");
        // Checked while the store is still open: the call itself must remove the copy, without
        // waiting for the exit.
        EXPECT_FALSE(fs::exists(dir.path() / "Saves.sqlite.last-good"));
    }
    // Damage after a reset never brings the erased progress back.
    store_test::write_bytes(dir.path() / "Saves.sqlite", "not a save file");
    const SaveStore store(dir.path(), log.log());
    EXPECT_FALSE(store.Exists("Coin"));
}

TEST_F(SaveStoreFiles, ASecondCopyOnAHeldFileNeverReadsOrWritesIt) {
    SaveStore first(dir.path(), log.log());
    first.WriteInt("Coin", 5000);
    first.WriteBool("CoinsAnfang", true);
    CapturedLog second_log;
    try {
        SaveStore second(dir.path(), second_log.log());
        // ADD_FAILURE records the failure and goes on, unlike FAIL, which would return. The write
        // after it then shows whether the second store also harms the file.
        ADD_FAILURE() << "a second store opened a file the first holds";
        second.WriteInt("Coin", 100);  // what a new player would be granted
    } catch (const SaveStoreInUse& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("in use by another copy of the game"), std::string::npos) << message;
        EXPECT_NE(message.find((dir.path() / "Saves.sqlite").string()), std::string::npos) << message;
    }
    // The refused opening must leave the first store able to write, and its log must stay empty;
    // the second attempt has a log of its own.
    first.WriteInt("Coin", 5001);
    EXPECT_TRUE(store_test::entries_starting_with(dir.path(), "Saves.sqlite.broken").empty());
    EXPECT_EQ(log.all(), "");
}

TEST_F(SaveStoreFiles, AfterTheFirstCopyQuitsTheFileHoldsItsValues) {
    {
        SaveStore first(dir.path(), log.log());
        first.WriteInt("Coin", 5000);
        CapturedLog second_log;
        EXPECT_THROW(SaveStore(dir.path(), second_log.log()), SaveStoreInUse);
    }
    // Opening succeeds only because the end of the block has destroyed the first store and with it
    // its hold on the file.
    const SaveStore later(dir.path(), log.log());
    EXPECT_EQ(later.ReadInt("Coin"), 5000);
    EXPECT_EQ(log.all(), "");
}

TEST_F(SaveStoreFiles, ADirectoryThatCannotBeMadeIsAClearError) {
    // A regular file in the middle of the path makes creating the directory fail for every user,
    // root included, which a directory without write permission would not.
    store_test::write_bytes(dir.path() / "blocker", "a file where a directory should go");
    const fs::path wanted = dir.path() / "blocker" / "korvalin";
    try {
        const SaveStore store(wanted, log.log());
        FAIL() << "expected an error";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        EXPECT_NE(message.find("cannot create the save directory"), std::string::npos) << message;
        EXPECT_NE(message.find(wanted.string()), std::string::npos) << message;
    }
}

TEST_F(SaveStoreFiles, MissingParentDirectoriesAreCreated) {
    const fs::path wanted = dir.path() / "a" / "b" / "korvalin";
    SaveStore store(wanted, log.log());
    store.WriteInt("Coin", 1);
    EXPECT_TRUE(fs::exists(wanted / "Saves.sqlite"));
}

// Sets or unsets environment variables for one test and puts them back after.
class EnvironmentGuard {
public:
    // Copies each value into a string, since the pointer from getenv may no longer hold after a
    // later setenv. An unset variable is kept as nullopt, apart from one that is set but empty.
    explicit EnvironmentGuard(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    // Also runs when a test leaves early through an ASSERT or an exception, so later tests in the
    // process see the old environment.
    ~EnvironmentGuard() {
        for (const auto& [name, value] : saved_) set(name, value);
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

    // Static, so a test can call it between guard and checks. It saves nothing itself: only names
    // given to a guard's constructor are put back.
    static void set(const std::string& name, const std::optional<std::string>& value) {
        if (value) ::setenv(name.c_str(), value->c_str(), 1);
        else ::unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(DefaultSaveDir, FollowsXdgDataHomeThenHome) {
    struct Case {
        std::optional<std::string> xdg_data_home;
        std::optional<std::string> home;
        std::optional<fs::path> expected;
    };
    const Case cases[] = {
        {"/data/user", "/home/ada", "/data/user/korvalin"},
        {std::nullopt, "/home/ada", "/home/ada/.local/share/korvalin"},
        {"", "/home/ada", "/home/ada/.local/share/korvalin"},              // empty counts as unset
        {"relative/dir", "/home/ada", "/home/ada/.local/share/korvalin"},  // relative is ignored
        {"/data/user", std::nullopt, "/data/user/korvalin"},
        // No folder to take: the game says so instead of guessing one.
        {std::nullopt, std::nullopt, std::nullopt},
        {"", "", std::nullopt},
        {"relative/dir", "relative/home", std::nullopt},
    };
    // Has to stand before the loop, which overwrites both variables in every case.
    const EnvironmentGuard guard({"XDG_DATA_HOME", "HOME"});
    for (const Case& c : cases) {
        EnvironmentGuard::set("XDG_DATA_HOME", c.xdg_data_home);
        EnvironmentGuard::set("HOME", c.home);
        // Needs the environment to be read anew on each call: a result remembered from the first
        // case would already fail the second.
        EXPECT_EQ(default_save_dir(), c.expected)
            << "XDG_DATA_HOME=" << c.xdg_data_home.value_or("(unset)") << " HOME=" << c.home.value_or("(unset)");
    }
}

}  // namespace
}  // namespace korvalin
