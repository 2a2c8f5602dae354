// Values and keys: what is written comes back exactly, in the same session
// and after the store is opened again; erasing keys and files.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "platform/store/save_store.h"
#include "store/store_test_support.h"

namespace korvalin {
namespace {

using store_test::CapturedLog;
using store_test::ScratchDir;

// GoogleTest builds a new fixture object for each test, so each test starts with an empty
// directory and an empty log. Stores opened in a test body are destroyed before these members, so
// the log and the directory outlive the stores that use them.
class SaveStoreValues : public ::testing::Test {
protected:
    // Each call makes another store on the same directory. Tests put the first store in its own
    // block so that it is closed before the second call, and what the second store reads must then
    // have come from disk.
    std::unique_ptr<SaveStore> open() { return std::make_unique<SaveStore>(dir.path(), log.log()); }

    ScratchDir dir;
    CapturedLog log;
};

TEST_F(SaveStoreValues, FileIsSavesSqliteInTheGivenDirectory) {
    const auto store = open();
    EXPECT_EQ(store->file_path(), dir.path() / "Saves.sqlite");
    store->WriteInt("Coin", 1);
    // The store is still open here, so the file has to appear with the first write and not only on
    // closing.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Saves.sqlite"));
}

TEST_F(SaveStoreValues, FirstRunHasNoKeysAndLogsNothing) {
    const auto store = open();
    EXPECT_FALSE(store->Exists("Coin"));
    // The empty string is a usable key (KeysAreExactCaseSensitiveUnicode writes one), so it too
    // must be reported absent until it is written.
    EXPECT_FALSE(store->Exists(""));
    EXPECT_EQ(log.all(), "");
}

TEST_F(SaveStoreValues, TypeOfTellsTheStoredTypeAcrossReopening) {
    {
        const auto store = open();
        store->WriteInt("Coin", 5);
        store->WriteFloat("Volume", 0.5f);
        store->WriteBool("Tutorial", true);
        store->WriteText("Name", "Zoë");
        store->WriteFloat("Coin", 2.0f);  // a later write of another type replaces the type too
    }
    const auto store = open();
    EXPECT_EQ(store->TypeOf("Coin"), StoredType::Float);
    EXPECT_EQ(store->TypeOf("Volume"), StoredType::Float);
    EXPECT_EQ(store->TypeOf("Tutorial"), StoredType::Bool);
    EXPECT_EQ(store->TypeOf("Name"), StoredType::Text);
    EXPECT_EQ(store->TypeOf("Absent"), std::nullopt);
    // This erase acts on a row loaded from disk, not on one written in this session. The type must
    // vanish with the value.
    store->Erase("Name");
    EXPECT_EQ(store->TypeOf("Name"), std::nullopt);
}

// Values are compared as bit patterns because float comparison would hide errors: NaN never equals
// itself, and -0.0f equals 0.0f although the sign bit differs.
TEST_F(SaveStoreValues, FloatsKeepTheirExactBits) {
    // The patterns are kept as integers so that the expected value is never itself passed around
    // as a float. In 0x7FC12345 the exponent bits are all ones, 0x00400000 is the quiet bit and
    // 0x012345 is the payload. A store that normalised NaNs would lose that payload.
    const std::uint32_t patterns[] = {
        std::bit_cast<std::uint32_t>(0.1f),
        std::bit_cast<std::uint32_t>(-0.0f),
        std::bit_cast<std::uint32_t>(std::numeric_limits<float>::denorm_min()),
        std::bit_cast<std::uint32_t>(1e-40f),  // a denormal with more bits set
        std::bit_cast<std::uint32_t>(std::numeric_limits<float>::max()),
        std::bit_cast<std::uint32_t>(std::numeric_limits<float>::lowest()),
        std::bit_cast<std::uint32_t>(std::numeric_limits<float>::infinity()),
        0xFF800000u,  // -infinity
        0x7FC12345u,  // quiet NaN with a payload
        0xFFC00001u,  // negative quiet NaN
        0x7F800001u,  // signalling NaN
        0xFFFFFFFFu,
    };
    {
        const auto store = open();
        for (std::size_t i = 0; i < std::size(patterns); ++i) {
            const std::string key = "Fillamount" + std::to_string(i);
            store->WriteFloat(key, std::bit_cast<float>(patterns[i]));
            EXPECT_EQ(std::bit_cast<std::uint32_t>(store->ReadFloat(key)), patterns[i]) << "same session, " << key;
        }
    }
    const auto reopened = open();
    for (std::size_t i = 0; i < std::size(patterns); ++i) {
        const std::string key = "Fillamount" + std::to_string(i);
        // Presence is asserted first, so a lost key is reported as lost and not as a wrong bit
        // pattern.
        ASSERT_TRUE(reopened->Exists(key)) << key;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(reopened->ReadFloat(key)), patterns[i]) << "reopened, " << key;
    }
    // NaNs and infinities are ordinary values to the store: neither writing nor loading them may
    // log a warning.
    EXPECT_EQ(log.all(), "");
}

TEST_F(SaveStoreValues, IntsBoolsAndTextsRoundTrip) {
    const std::int32_t ints[] = {
        0, 1, -1, 100, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    const std::string texts[] = {
        "", "Spieler", "Größe ÄÖÜ äöü ß", "塔 🏰 башня", std::string("zero\0byte", 9), std::string(100000, 'x'),
    };
    {
        const auto store = open();
        // The names count from different starts: the six ints go to Stars1 to Stars6, the six
        // texts to Name0 to Name5. The text with an embedded NUL is built with its length, 4 + 1 +
        // 4 = 9, because a plain literal would end at "zero".
        for (std::size_t i = 0; i < std::size(ints); ++i) store->WriteInt("Stars" + std::to_string(i + 1), ints[i]);
        for (std::size_t i = 0; i < std::size(texts); ++i) store->WriteText("Name" + std::to_string(i), texts[i]);
        store->WriteBool("Tutorial", true);
        store->WriteBool("New", false);
    }
    const auto store = open();
    for (std::size_t i = 0; i < std::size(ints); ++i)
        EXPECT_EQ(store->ReadInt("Stars" + std::to_string(i + 1)), ints[i]);
    for (std::size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(store->ReadText("Name" + std::to_string(i)), texts[i]);
    ASSERT_TRUE(store->Exists("Tutorial"));
    // Without this check, a false read from "New" could not be told from a key that was never
    // saved.
    ASSERT_TRUE(store->Exists("New"));
    EXPECT_TRUE(store->ReadBool("Tutorial"));
    EXPECT_FALSE(store->ReadBool("New"));
    EXPECT_EQ(log.all(), "");
}

// Thirteen entries make twelve distinct keys, since entry 4 spells entry 0 in bytes. That literal
// is split after \x9F because a hex escape takes every hex digit that follows, and the "e" of
// "en1" is one.
TEST_F(SaveStoreValues, KeysAreExactCaseSensitiveUnicode) {
    // Keys that differ only in case, in normalization or by a suffix are all distinct.
    // clang-format off
    const std::string keys[] = {
        "Schießen1", "schießen1", "SCHIESSEN1", "Schiessen1",
        "Schie\xC3\x9F" "en1",        // the same as the first, spelled in bytes
        "Name", "Name1", "Name ", "Stars10", "Stars1",
        "Caf\xC3\xA9",                 // é precomposed
        "Cafe\xCC\x81",                // e followed by a combining accent
        "",
    };
    // clang-format on
    {
        const auto store = open();
        // Each key gets its own index as its value, so a read tells which write it came from. If
        // two keys were wrongly merged, the earlier one would show the later one's index.
        for (std::size_t i = 0; i < std::size(keys); ++i) store->WriteInt(keys[i], static_cast<std::int32_t>(i));
    }
    const auto store = open();
    EXPECT_EQ(store->ReadInt("Schießen1"), 4) << "the byte spelling is the same key and wrote last";
    EXPECT_EQ(store->ReadInt("schießen1"), 1);
    EXPECT_EQ(store->ReadInt("SCHIESSEN1"), 2);
    EXPECT_EQ(store->ReadInt("Schiessen1"), 3);
    // The loop starts at 5 because the first five entries are checked by hand above. Entry 0 would
    // fail here: it holds 4, written through its byte spelling.
    for (std::size_t i = 5; i < std::size(keys); ++i)
        EXPECT_EQ(store->ReadInt(keys[i]), static_cast<std::int32_t>(i)) << keys[i];
    // This key was never written. It would be found only if lookups ignored case (matching
    // "Schiessen1") or expanded ß to ss (matching "schießen1").
    EXPECT_FALSE(store->Exists("schiessen1"));
    EXPECT_FALSE(store->Exists("Name2"));
}

// The last write has to win twice: in the open store, and after reopening, where an older row or
// an older type left in the file would show up.
TEST_F(SaveStoreValues, ALaterWriteReplacesTheValueAndItsType) {
    {
        const auto store = open();
        store->WriteInt("Coin", 100);
        store->WriteInt("Coin", 250);
        store->WriteFloat("Volume", 1.0f);
        store->WriteText("Volume", "laut");  // a type change is the last word too
        EXPECT_EQ(store->ReadInt("Coin"), 250);
        EXPECT_EQ(store->ReadText("Volume"), "laut");
    }
    const auto store = open();
    EXPECT_EQ(store->ReadInt("Coin"), 250);
    EXPECT_EQ(store->ReadText("Volume"), "laut");
}

// "Name" is a prefix of "Name1", so the surviving "Name" shows that erasing matches whole keys.
TEST_F(SaveStoreValues, EraseRemovesOnlyThatKeyAndLasts) {
    {
        const auto store = open();
        store->WriteText("Name", "Ada");
        store->WriteText("Name1", "Gegner Etage 2");
        store->WriteBool("Schießen1", true);
        store->WriteInt("WaffeS1", 3);
        // Three ways to name the default file: by its plain name, by the constant, and by leaving
        // the argument out. All three must reach the same file, so each one erases a different
        // key.
        store->Erase("Name1", "Saves");
        store->Erase("Schießen1", SaveStore::kDefaultFile);
        store->Erase("WaffeS1");
        // Absent keys are erased through both forms. The log check at the end of the test covers
        // these calls.
        store->Erase("NeverWritten");
        store->Erase("NeverWritten", "Saves");
        EXPECT_FALSE(store->Exists("Name1"));
        EXPECT_FALSE(store->Exists("Schießen1"));
        EXPECT_FALSE(store->Exists("WaffeS1"));
        EXPECT_EQ(store->ReadText("Name"), "Ada");
    }
    // Looking again through a new store shows that the erasures reached the file and did not just
    // change what the first store answered.
    const auto store = open();
    EXPECT_FALSE(store->Exists("Name1"));
    EXPECT_FALSE(store->Exists("Schießen1"));
    EXPECT_FALSE(store->Exists("WaffeS1"));
    EXPECT_EQ(store->ReadText("Name"), "Ada");
    EXPECT_EQ(log.all(), "") << "erasing absent keys reports nothing";
}

TEST_F(SaveStoreValues, ReadsRightAfterAnEraseSeeTheKeyGone) {
    auto store = open();
    store->WriteInt("ItemSelected3", 10);
    store->WriteInt("ItemSelected4", 10);
    ASSERT_TRUE(store->Exists("ItemSelected3"));
    store->Erase("ItemSelected3");
    EXPECT_FALSE(store->Exists("ItemSelected3"));
    ASSERT_TRUE(store->Exists("ItemSelected4"));
    EXPECT_EQ(store->ReadInt("ItemSelected4"), 10);
    // The file is erased while the store is open and still holds a live key. The same store must
    // then report that key gone and accept a new value for it without being reopened.
    store->EraseFile("Saves");
    EXPECT_FALSE(store->Exists("ItemSelected4"));
    store->WriteInt("ItemSelected4", 2);
    EXPECT_EQ(store->ReadInt("ItemSelected4"), 2);
}

TEST_F(SaveStoreValues, EraseFileForgetsEverythingAndLaterWritesStartAFreshFile) {
    auto store = open();
    store->WriteInt("Coin", 500);
    store->WriteBool("CoinsAnfang", true);
    store->EraseFile("Saves");
    EXPECT_FALSE(store->Exists("Coin"));
    EXPECT_FALSE(store->Exists("CoinsAnfang"));
    // The prefix also matches Saves.sqlite-wal and Saves.sqlite-shm, so removing the main file
    // alone would not pass. A log left behind could otherwise be taken for part of the next file
    // of that name.
    EXPECT_TRUE(store_test::entries_starting_with(dir.path(), "Saves").empty())
        << "no file, log or index is left behind";

    store->WriteInt("Coin", 100);
    EXPECT_TRUE(std::filesystem::exists(store->file_path()));
    // Both stores live in the same scope here, so the first is closed by hand before the second
    // opens the file.
    store.reset();

    const auto reopened = open();
    EXPECT_EQ(reopened->ReadInt("Coin"), 100);
    // Only the row written after the erase may be in the new file. This key was set before it and
    // must not return.
    EXPECT_FALSE(reopened->Exists("CoinsAnfang"));
    EXPECT_EQ(log.all(), "");
}

TEST_F(SaveStoreValues, EraseFileOfAnAbsentFileDoesNothing) {
    auto store = open();
    store->EraseFile("Saves");
    store->EraseFile("Saves");
    store->EraseFile("Other");
    EXPECT_FALSE(store->Exists("Coin"));
    EXPECT_EQ(log.all(), "");
    // After erasing files that do not exist, the store must still be usable.
    store->WriteInt("Coin", 7);
    EXPECT_EQ(store->ReadInt("Coin"), 7);
}

TEST_F(SaveStoreValues, OtherFileNamesActOnTheirOwnFileInTheSameDirectory) {
    {
        // A second store file, made by hand the way the store makes its own.
        const auto store = open();
        store->WriteInt("Coin", 1);
        store->WriteInt("Star", 2);
    }
    // The block above has closed the store, so no open connection holds the file. Only the main
    // file is renamed, so both rows must already be in it and not in a write-ahead log. The next
    // open() finds no Saves.sqlite and starts with no keys.
    std::filesystem::rename(dir.path() / "Saves.sqlite", dir.path() / "Archiv.sqlite");
    const auto store = open();
    store->WriteInt("Coin", 10);
    // Both files now have a "Coin": 1 in Archiv and 10 in Saves. The 10 must survive an erase that
    // names the other file.
    store->Erase("Coin", "Archiv");
    store->Erase("NeverWritten", "Archiv");
    EXPECT_EQ(store->ReadInt("Coin"), 10) << "the default file is untouched";
    {
        // Look into the other file by opening a copy of it as a store.
        const ScratchDir copy;
        // The copy is named Saves.sqlite because that is the file a store opens in its directory.
        // Only the main file is copied, so Erase must have left its change there; if it were still
        // in a log, the copy would show "Coin" again.
        std::filesystem::copy_file(dir.path() / "Archiv.sqlite", copy.path() / "Saves.sqlite");
        const SaveStore archive(copy.path(), log.log());
        EXPECT_FALSE(archive.Exists("Coin"));
        EXPECT_EQ(archive.ReadInt("Star"), 2);
    }
    store->EraseFile("Archiv");
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Archiv.sqlite"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Saves.sqlite"));
}

TEST_F(SaveStoreValues, FileNamesWithDirectoriesAreRefused) {
    const ScratchDir outside;
    store_test::write_bytes(outside.path() / "Saves.sqlite", "keep me");
    const auto store = open();
    // Both scratch directories are siblings in the system's temporary directory, so this relative
    // name, with the extension added, would lead from the store's directory to the file outside.
    const std::string escape = "../" + outside.path().filename().string() + "/Saves";
    store->EraseFile(escape);
    store->Erase("Coin", escape);
    EXPECT_EQ(store_test::read_bytes(outside.path() / "Saves.sqlite"), "keep me");
    // Each of the two refused calls gives one warning.
    EXPECT_EQ(log.warnings(), 2u) << log.all();
}

}  // namespace
}  // namespace korvalin
