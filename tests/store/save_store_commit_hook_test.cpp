// The store's after-commit call (the browser game copies its saves to the
// browser's storage there): once for each change the file holds, only after
// the file has it, never for a write that failed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/store/save_store.h"
#include "store/faulty_vfs.h"
#include "store/store_test_support.h"

namespace korvalin {
namespace {

using store_test::CapturedLog;
using store_test::FaultyVfs;
using store_test::ScratchDir;

class SaveStoreCommitHook : public ::testing::Test {
protected:
    std::unique_ptr<SaveStore> open() {
        SaveStore::Options options{vfs.name()};
        // What the file had synced when each call came.
        options.after_commit = [this] { syncs_at_call.push_back(vfs.syncs()); };
        return std::make_unique<SaveStore>(dir.path(), log.log(), std::move(options));
    }

    ScratchDir dir;
    CapturedLog log;
    FaultyVfs vfs{"korvalin-commit-hook"};
    std::vector<int> syncs_at_call;
};

TEST_F(SaveStoreCommitHook, EachCommittedChangeIsReportedAfterItsSync) {
    auto store = open();
    const int before = vfs.syncs();
    store->WriteInt("Coin", 5);
    ASSERT_EQ(syncs_at_call.size(), 1u);
    EXPECT_GT(syncs_at_call[0], before) << "reported before the file was synced";
    store->WriteText("Name", "Ada");
    store->Erase("Coin");
    EXPECT_EQ(syncs_at_call.size(), 3u);
    EXPECT_LT(syncs_at_call[1], syncs_at_call[2]);
}

TEST_F(SaveStoreCommitHook, AFailedWriteIsNotReportedAndItsLaterSaveIs) {
    auto store = open();
    vfs.fail_writes(true);
    store->WriteInt("Coin", 5);
    store->WriteInt("Level", 2);
    EXPECT_TRUE(syncs_at_call.empty());
    vfs.fail_writes(false);
    store->WriteInt("Star", 1);  // saves the two kept changes with it, in one commit
    EXPECT_EQ(syncs_at_call.size(), 1u);
    EXPECT_FALSE(store->has_unsaved_changes());
}

TEST_F(SaveStoreCommitHook, TheCopyKeptAtACleanExitIsReported) {
    auto store = open();
    store->WriteInt("Coin", 5);
    syncs_at_call.clear();
    store.reset();
    EXPECT_EQ(syncs_at_call.size(), 1u);
}

}  // namespace
}  // namespace korvalin
