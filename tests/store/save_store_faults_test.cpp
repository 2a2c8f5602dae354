// Faults: values read with the wrong type, and writes that cannot be made
// durable. Nothing is lost and nothing crashes; the game goes on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <bit>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/store/save_store.h"
#include "store/faulty_vfs.h"
#include "store/store_test_support.h"

namespace korvalin {
namespace {

namespace fs = std::filesystem;
using store_test::CapturedLog;
using store_test::FaultyVfs;
using store_test::ScratchDir;

// Four keys are each written as one type and read as another, so int, float, bool and text each
// get a turn as the wanted type. Warnings are counted per key, which is why four reads give
// exactly four.
TEST(SaveStoreWrongType, ReadsAsTheZeroOfTheWantedTypeWithOneWarningPerKey) {
    const ScratchDir dir;
    CapturedLog log;
    SaveStore store(dir.path(), log.log());
    store.WriteText("Coin", "hundert");
    store.WriteInt("Volume", 7);
    store.WriteFloat("Tutorial", 0.5f);
    store.WriteBool("Name", true);

    EXPECT_EQ(store.ReadInt("Coin"), 0);
    // The bits are compared because -0.0f == 0.0f is true, so a plain float comparison could not
    // tell the two zeros apart.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(store.ReadFloat("Volume")), 0u) << "+0.0f, not -0.0f";
    EXPECT_FALSE(store.ReadBool("Tutorial"));
    EXPECT_EQ(store.ReadText("Name"), "");
    EXPECT_EQ(log.warnings(), 4u) << log.all();
    EXPECT_NE(log.all().find("'Coin' holds a text and is read as int"), std::string::npos) << log.all();

    // The wallet polls every 0.2 s: a wrong read must not flood the log.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(store.ReadInt("Coin"), 0);
    // Coin has now been read as an int eleven times, yet it still accounts for just one of the
    // four warnings.
    EXPECT_EQ(log.warnings(), 4u);
    EXPECT_EQ(store.ReadText("Coin"), "hundert") << "the stored value is untouched";
}

TEST(SaveStoreWrongType, AnAbsentKeyReadsAsZeroWithAWarning) {
    const ScratchDir dir;
    CapturedLog log;
    const SaveStore store(dir.path(), log.log());
    EXPECT_EQ(store.ReadInt("Coin"), 0);
    EXPECT_EQ(store.ReadFloat("Volume"), 0.0f);
    EXPECT_FALSE(store.ReadBool("Tutorial"));
    EXPECT_EQ(store.ReadText("Name"), "");
    EXPECT_EQ(log.warnings(), 4u) << log.all();
}

TEST(SaveStoreWrongType, ATamperedTypeReadsAsZero) {
    const ScratchDir dir;
    CapturedLog log;
    // A file from before checksums, edited by hand: the row is a valid text.
    store_test::write_store_without_checksums(dir.path() / "Saves.sqlite",
                                              "INSERT INTO saves VALUES('Coin', 3, 'viel')");
    const SaveStore store(dir.path(), log.log());
    // The row has to count as present first: an absent key also reads as 0 with one warning, so
    // without this check the test could pass on a store that had dropped the row.
    ASSERT_TRUE(store.Exists("Coin"));
    EXPECT_EQ(store.ReadInt("Coin"), 0);
    EXPECT_EQ(log.warnings(), 1u) << log.all();
}

// Both kinds of store share one folder, but only those from open() go through the failing VFS.
// FaultyVfs is registered by name and not as the default, so next_launch() works even while a
// fault is still switched on.
class SaveStoreFaults : public ::testing::Test {
protected:
    std::unique_ptr<SaveStore> open() {
        return std::make_unique<SaveStore>(dir.path(), log.log(), SaveStore::Options{vfs.name()});
    }
    // A plain store on the same directory, as the next launch of the game sees it.
    std::unique_ptr<SaveStore> next_launch() { return std::make_unique<SaveStore>(dir.path(), next_log.log()); }

    ScratchDir dir;
    CapturedLog log;
    // Kept apart from log, so that error counts for the first session are not mixed with what the
    // next launch reports.
    CapturedLog next_log;
    FaultyVfs vfs{"korvalin-faulty"};
};

TEST_F(SaveStoreFaults, EveryWriteIsSyncedBeforeItReturns) {
    auto store = open();
    // Without this write the syncs of the file's setup would be counted for the first table entry
    // and could hide a WriteInt that syncs nothing.
    store->WriteInt("Coin", 1);  // the first write also sets up the file
    // The order matters. Each entry has to change what the store holds, as an unchanged value
    // commits nothing: Coin goes from 1 to 2 before it is erased, and Volume is written before the
    // last entry erases it.
    const struct {
        const char* what;
        void (*write)(SaveStore&);
    } writes[] = {
        {"WriteInt", [](SaveStore& s) { s.WriteInt("Coin", 2); }},
        {"WriteFloat", [](SaveStore& s) { s.WriteFloat("Volume", 0.5f); }},
        {"WriteBool", [](SaveStore& s) { s.WriteBool("Tutorial", true); }},
        {"WriteText", [](SaveStore& s) { s.WriteText("Name", "Ada"); }},
        {"Erase", [](SaveStore& s) { s.Erase("Coin"); }},
        {"Erase in file", [](SaveStore& s) { s.Erase("Volume", "Saves"); }},
    };
    for (const auto& write : writes) {
        const int before = vfs.syncs();
        write.write(*store);
        // Only growth is checked, because the number of syncs one commit takes is not part of the
        // promise.
        EXPECT_GT(vfs.syncs(), before) << write.what << " returned before anything was synced";
    }
}

TEST_F(SaveStoreFaults, AWriteOfTheValueAndTypeAKeyHoldsCommitsNothing) {
    auto store = open();
    store->WriteInt("Coin", 100);
    // The two zeros differ only in the sign bit (0x80000000 against 0), so a store that compared
    // floats by number would wrongly skip the later write of 0.0f.
    store->WriteFloat("Volume", -0.0f);
    store->WriteBool("Tutorial", true);
    store->WriteText("Name", "Schießen");
    const struct {
        const char* what;
        void (*write)(SaveStore&);
        // Whether the call must reach the file. The cases share one store and run in order, so
        // those that commit nothing come first, and the erase of the absent Star runs before the
        // case that creates it.
        bool commits;
    } cases[] = {
        {"the same int", [](SaveStore& s) { s.WriteInt("Coin", 100); }, false},
        {"the same float bits", [](SaveStore& s) { s.WriteFloat("Volume", -0.0f); }, false},
        {"the same bool", [](SaveStore& s) { s.WriteBool("Tutorial", true); }, false},
        {"the same text", [](SaveStore& s) { s.WriteText("Name", "Schießen"); }, false},
        {"an erase of an absent key", [](SaveStore& s) { s.Erase("Star"); }, false},
        {"another float bit pattern", [](SaveStore& s) { s.WriteFloat("Volume", 0.0f); }, true},
        {"the same number as another type", [](SaveStore& s) { s.WriteBool("Coin", true); }, true},
        {"another value", [](SaveStore& s) { s.WriteText("Name", "Ada"); }, true},
        {"a new key", [](SaveStore& s) { s.WriteInt("Star", 0); }, true},
    };
    for (const auto& c : cases) {
        const int before = vfs.syncs();
        c.write(*store);
        // Comparing the outcome with the flag checks both directions: a needless commit fails as
        // surely as a missing one.
        EXPECT_EQ(vfs.syncs() > before, c.commits) << c.what;
    }
}

TEST_F(SaveStoreFaults, AnUnchangedValueThatWasNotSavedYetIsStillSaved) {
    auto store = open();
    store->WriteInt("Coin", 100);
    vfs.fail_writes(true);
    // From here memory holds 150 while the file still holds 100. Skipping the repeated write
    // because memory already matches would leave the file at 100.
    store->WriteInt("Coin", 150);
    vfs.fail_writes(false);
    store->WriteInt("Coin", 150);  // the same value as in memory, but not yet in the file
    // Checked before the store closes, since closing also tries to save what is pending and would
    // hide a skipped write.
    EXPECT_FALSE(store->has_unsaved_changes());
    store.reset();
    EXPECT_EQ(next_launch()->ReadInt("Coin"), 150);
}

TEST_F(SaveStoreFaults, AFailedWriteIsKeptLoggedOnceAndSavedWithTheNextGoodWrite) {
    auto store = open();
    store->WriteInt("Coin", 100);
    store->WriteText("Name", "Ada");
    store->WriteInt("Star", 1);

    vfs.fail_writes(true);
    // Four failing calls touch three keys, among them an erase and a second value for Coin. The
    // whole run may log one error, and the latest change to each key has to win.
    store->WriteInt("Coin", 150);
    store->WriteFloat("Volume", 0.25f);
    store->Erase("Name");
    store->WriteInt("Coin", 175);
    // Shows that the fault was really hit, so the expectations below do not pass on writes that
    // went through.
    EXPECT_GT(vfs.failed_calls(), 0);
    EXPECT_EQ(log.errors(), 1u) << log.all();
    EXPECT_NE(log.all().find("no room on the disk: it is full or a file size limit was reached"), std::string::npos)
        << log.all();
    EXPECT_TRUE(store->has_unsaved_changes());
    // The session goes on with the new values.
    EXPECT_EQ(store->ReadInt("Coin"), 175);
    EXPECT_EQ(store->ReadFloat("Volume"), 0.25f);
    EXPECT_FALSE(store->Exists("Name"));

    vfs.fail_writes(false);
    // Star has nothing to do with the failed changes; any good write has to carry the pending ones
    // along.
    store->WriteInt("Star", 2);
    EXPECT_FALSE(store->has_unsaved_changes());
    EXPECT_EQ(log.errors(), 1u) << log.all();
    store.reset();

    const auto later = next_launch();
    EXPECT_EQ(later->ReadInt("Coin"), 175);
    EXPECT_EQ(later->ReadFloat("Volume"), 0.25f);
    EXPECT_FALSE(later->Exists("Name"));
    EXPECT_EQ(later->ReadInt("Star"), 2);
    // An empty log also means that no read met an absent key or a wrong type. Name is therefore
    // only asked for with Exists, as reading it would warn.
    EXPECT_EQ(next_log.all(), "");
}

TEST_F(SaveStoreFaults, ASecondRunOfFailuresLogsAgain) {
    auto store = open();
    vfs.fail_writes(true);
    store->WriteInt("Coin", 1);
    vfs.fail_writes(false);
    // This success ends the first run of failures. The writes of 3 and 4 then form a second run
    // with one error between them, which makes two in all.
    store->WriteInt("Coin", 2);
    vfs.fail_writes(true);
    store->WriteInt("Coin", 3);
    store->WriteInt("Coin", 4);
    EXPECT_EQ(log.errors(), 2u) << log.all();
}

TEST_F(SaveStoreFaults, AValueThatCouldNotBeSavedLivesOnlyInThisSession) {
    auto store = open();
    store->WriteInt("Coin", 100);
    vfs.fail_writes(true);
    store->WriteInt("Coin", 999);
    // Writes still fail here, so the attempt to save at exit fails too and the file keeps the 100
    // committed earlier.
    store.reset();  // the game ends before any write succeeds
    const auto later = next_launch();
    EXPECT_EQ(later->ReadInt("Coin"), 100);
}

// The wallet's first-run grant, as the game makes it: only when no balance exists.
void grant_first_run_coins(SaveStore& store) {
    // Either key marks an earlier run. A store that came up empty because its file could not be
    // opened would pass this check, and the grant of 100 would then replace the player's real
    // balance.
    if (store.Exists("Coin") || store.Exists("CoinsAnfang")) return;
    store.WriteInt("Coin", 100);
    store.WriteBool("CoinsAnfang", true);
}

TEST_F(SaveStoreFaults, AFileThatCannotBeOpenedAtStartIsReadFromACopyAndNeverOverwritten) {
    {
        // This session closes at the end of the block, so its progress is complete on disk before
        // the faults begin.
        const auto earlier = next_launch();
        earlier->WriteInt("Coin", 777);
        earlier->WriteBool("CoinsAnfang", true);
        earlier->WriteInt("Star", 3);
    }
    vfs.fail_opens(true);  // as in a folder without rights, for now
    auto store = open();
    EXPECT_EQ(log.errors(), 1u) << log.all();
    ASSERT_TRUE(store->Exists("Coin")) << "the progress was read from a copy\n" << log.all();
    EXPECT_EQ(store->ReadInt("Coin"), 777);
    grant_first_run_coins(*store);
    EXPECT_EQ(store->ReadInt("Coin"), 777) << "no first-run grant over real progress";
    store->WriteInt("Coin", 600);
    store->Erase("Star");
    // The failed open and the writes that could not reach the file count as one run of failures,
    // so the error from the start remains the only one.
    EXPECT_EQ(log.errors(), 1u) << log.all();
    EXPECT_TRUE(store->has_unsaved_changes());

    vfs.fail_opens(false);
    // The first write with opens working again brings file and session together. The file says
    // Coin 777 and Star 3, the session says 600 and erased. The erase has to be remembered as a
    // change of its own, or the merge would bring Star back.
    store->WriteInt("Level", 2);
    EXPECT_FALSE(store->has_unsaved_changes());
    EXPECT_EQ(store->ReadInt("Coin"), 600) << "this session's value wins over the file's";
    EXPECT_FALSE(store->Exists("Star")) << "this session's erase wins over the file's value";
    store.reset();

    const auto later = next_launch();
    EXPECT_EQ(later->ReadInt("Coin"), 600);
    // This session never changed CoinsAnfang, so the value from the earlier one has to survive the
    // merge.
    EXPECT_TRUE(later->ReadBool("CoinsAnfang"));
    EXPECT_FALSE(later->Exists("Star"));
    EXPECT_EQ(later->ReadInt("Level"), 2);
}

TEST_F(SaveStoreFaults, ChangesKeptInMemoryAreSavedAtExitOnceTheDiskHasRoom) {
    auto store = open();
    store->WriteInt("Coin", 100);
    vfs.fail_writes(true);  // the disk is full
    store->WriteInt("Coin", 250);
    store->WriteInt("Star", 2);
    vfs.fail_writes(false);  // room again, and no later write before the game quits
    // No write follows the recovery, so closing the store is the last chance to save both changes.
    store.reset();
    EXPECT_EQ(log.errors(), 1u) << log.all();
    const auto later = next_launch();
    EXPECT_EQ(later->ReadInt("Coin"), 250);
    EXPECT_EQ(later->ReadInt("Star"), 2);
}

TEST_F(SaveStoreFaults, AQuitWithChangesThatCannotBeSavedSaysSo) {
    auto store = open();
    store->WriteInt("Coin", 100);
    vfs.fail_writes(true);
    // Pending changes are counted by key, not by call: writing and then erasing Coin is one change
    // and Star is the other, hence the 2 in the message.
    store->WriteInt("Coin", 250);
    store->Erase("Coin");
    store->WriteInt("Star", 2);
    store.reset();  // still no room
    // One error comes from the run of failed writes, the other from the quit that gives the
    // changes up.
    EXPECT_EQ(log.errors(), 2u) << log.all();
    EXPECT_NE(log.all().find("2 changes could not be saved"), std::string::npos) << log.all();
    EXPECT_NE(log.all().find("are lost"), std::string::npos) << log.all();
}

TEST_F(SaveStoreFaults, ValuesTheFileHeldAppearOnceItCanBeRead) {
    {
        const auto earlier = next_launch();
        earlier->WriteText("Name", "Ada");
    }
    vfs.fail_opens(true);
    auto store = open();
    // Opens fail only while the store is constructed, so the write below is the first call that
    // can reach the real file.
    vfs.fail_opens(false);
    store->WriteInt("Coin", 1);
    EXPECT_EQ(store->ReadText("Name"), "Ada") << "the file was merged when it opened";
}

TEST_F(SaveStoreFaults, EraseFileWhileWritesFailLeavesNothingBehind) {
    auto store = open();
    store->WriteInt("Coin", 500);
    vfs.fail_writes(true);
    store->WriteInt("Star", 3);
    // Two things have to go: the committed Coin and the pending Star, which never reached the
    // file.
    store->EraseFile("Saves");
    EXPECT_FALSE(store->Exists("Coin"));
    EXPECT_FALSE(store->Exists("Star"));
    EXPECT_FALSE(store->has_unsaved_changes()) << "removing the file needs no write";
    // Writes work again before the store closes, so a pending change that had survived EraseFile
    // would be saved at exit and show up in the next launch.
    vfs.fail_writes(false);
    store.reset();
    const auto later = next_launch();
    EXPECT_FALSE(later->Exists("Coin"));
    EXPECT_FALSE(later->Exists("Star"));
}

TEST(SaveStoreReadOnlyDirectory, WritesWaitUntilTheDirectoryIsWritable) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "file rights do not stop root; SaveStoreFaults covers this with a failing VFS";
    }
    const ScratchDir dir;
    CapturedLog log;
    // Without the write right the folder can still be listed and entered, but no file can be
    // created in it.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    {
        SaveStore store(dir.path(), log.log());
        store.WriteInt("Coin", 100);
        store.WriteBool("CoinsAnfang", true);
        EXPECT_EQ(log.errors(), 1u) << log.all();
        EXPECT_TRUE(store.has_unsaved_changes());
        EXPECT_EQ(store.ReadInt("Coin"), 100);

        fs::permissions(dir.path(), fs::perms::owner_all);
        // One write after the rights return has to save all three keys, the two that waited and
        // its own.
        store.WriteInt("Star", 1);
        EXPECT_FALSE(store.has_unsaved_changes());
    }
    CapturedLog later_log;
    const SaveStore later(dir.path(), later_log.log());
    EXPECT_EQ(later.ReadInt("Coin"), 100);
    EXPECT_TRUE(later.ReadBool("CoinsAnfang"));
    EXPECT_EQ(later.ReadInt("Star"), 1);
}

TEST(SaveStoreReadOnlyDirectory, ProgressInAFolderReadOnlyAtStartIsReadAndNeverReplaced) {
    if (::geteuid() == 0) GTEST_SKIP() << "file rights do not stop root";
    const ScratchDir dir;
    CapturedLog log;
    {
        SaveStore earlier(dir.path(), log.log());
        earlier.WriteInt("Coin", 777);
        earlier.WriteBool("CoinsAnfang", true);
    }
    // A save copied without its spent log: in a read-only folder SQLite
    // cannot make a new log, so the file cannot be opened until it is writable.
    fs::remove(dir.path() / "Saves.sqlite-wal");
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    {
        SaveStore store(dir.path(), log.log());
        // An assertion, because the grant below would write 100 if Coin seemed absent, and the
        // later checks would then say little about the cause.
        ASSERT_TRUE(store.Exists("Coin")) << log.all();
        EXPECT_EQ(store.ReadInt("Coin"), 777);
        grant_first_run_coins(store);
        store.WriteInt("Star", 1);
        fs::permissions(dir.path(), fs::perms::owner_all);  // writable a moment later
        store.WriteInt("Level", 1);
        EXPECT_FALSE(store.has_unsaved_changes()) << log.all();
    }
    CapturedLog later_log;
    const SaveStore later(dir.path(), later_log.log());
    // Still 777 and not 100: the grant found the old balance and wrote nothing.
    EXPECT_EQ(later.ReadInt("Coin"), 777);
    EXPECT_EQ(later.ReadInt("Star"), 1);
    EXPECT_EQ(later.ReadInt("Level"), 1);
}

TEST(SaveStoreReadOnlyDirectory, SavesThatCannotBeReadAtAllStopTheStart) {
    if (::geteuid() == 0) GTEST_SKIP() << "file rights do not stop root";
    const ScratchDir dir;
    CapturedLog log;
    { SaveStore(dir.path(), log.log()).WriteInt("Coin", 777); }
    const fs::path file = dir.path() / "Saves.sqlite";
    const fs::path good = dir.path() / "Saves.sqlite.last-good";
    // Read now, since the file cannot be read once its rights are gone.
    const std::string bytes = store_test::read_bytes(file);
    fs::permissions(file, fs::perms::none);
    // The copy of the last clean exit is closed off as well, because the store can restore
    // progress from it and would otherwise have something to start from.
    fs::permissions(good, fs::perms::none);
    try {
        SaveStore store(dir.path(), log.log());
        ADD_FAILURE() << "the store started on saves it could not read";
        // Reached only if the constructor did not throw. The grant then does what the game would
        // do next, so the comparison of bytes below can also show the harm to the saves.
        grant_first_run_coins(store);
    } catch (const SaveStoreUnreadable& e) {
        EXPECT_NE(std::string(e.what()).find("nothing was read or changed"), std::string::npos) << e.what();
    }
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(good, fs::perms::owner_read | fs::perms::owner_write);
    // Identical bytes show that the refused start left the save as it was, and the launch after it
    // opens the same file normally.
    EXPECT_EQ(store_test::read_bytes(file), bytes);
    const SaveStore later(dir.path(), log.log());
    EXPECT_EQ(later.ReadInt("Coin"), 777);
}

}  // namespace
}  // namespace korvalin
