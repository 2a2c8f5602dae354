// Balance changes start from the stored value, so two components with their
// own copies never undo each other; sums saturate instead of wrapping.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/log.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"
#include "progress/stored_range.h"
#include "support/temp_folder.h"

namespace korvalin {
namespace {

using test::TempFolder;

struct StoreIdioms : ::testing::Test {
    TempFolder dir{"korvalin-idioms"};
    Log log;
    std::unique_ptr<SaveStore> store;
    StoreIdioms() {
        log.set_echo(false);
        store = std::make_unique<SaveStore>(dir.path(), log);
    }
};

TEST_F(StoreIdioms, TwoRewardersInOneSceneKeepBothAmounts) {
    store->WriteInt(keys::Coin, 100);
    std::int32_t gift_copy = 100, quest_copy = 100;  // both loaded at scene start
    change_coins(*store, gift_copy, 50);             // the daily gift
    change_coins(*store, quest_copy, 200);           // then a quest reward from its older copy
    EXPECT_EQ(store->ReadInt(keys::Coin), 350);
    EXPECT_EQ(quest_copy, 350);
    change_coins(*store, gift_copy, -30);  // a purchase after both
    EXPECT_EQ(store->ReadInt(keys::Coin), 320);
}

TEST_F(StoreIdioms, AbsentBalanceKeepsTheComponentsOwnCopy) {
    std::int32_t copy = 40;
    change_coins(*store, copy, 10);
    EXPECT_EQ(store->ReadInt(keys::Coin), 50);
}

TEST(SaturatingAdd, StopsAtTheEndsOf32Bits) {
    struct Case {
        std::int32_t a;
        std::int64_t b;
        std::int32_t sum;
    };
    for (const Case c : {Case{2147483000, 1'000'000, INT32_MAX}, Case{INT32_MAX, 1, INT32_MAX}, Case{-5, 3, -2},
                         Case{INT32_MIN, -1, INT32_MIN}, Case{0, 1'000'000, 1'000'000}})
        EXPECT_EQ(saturating_add(c.a, c.b), c.sum) << c.a << " + " << c.b;
}

TEST_F(StoreIdioms, ReadOrAndSeed) {
    EXPECT_EQ(read_or(*store, keys::Etagen, 0), 0);
    EXPECT_FLOAT_EQ(read_or(*store, keys::Shoottime(0), 1.0f), 1.0f);
    EXPECT_EQ(seed_int(*store, keys::Character, 1), 1);
    EXPECT_TRUE(store->Exists(keys::Character));
    store->WriteInt(keys::Character, 4);
    EXPECT_EQ(seed_int(*store, keys::Character, 1), 4) << "an existing key is not seeded again";
    EXPECT_EQ(keys::WaffeBuy(3, 1), "WaffeBuy31");
    EXPECT_EQ(keys::Stars(50), "Stars50");
    EXPECT_EQ(keys::Schiessen(2), "Schießen2");
}

// A damaged stored value is reported the first time it is read, however long
// the session runs on, and a report that is part of a longer one does not
// stand in for it.
TEST(FitStored, AnOutOfRangeValueIsReportedOnceAGameAndEachDistinctReportIsGiven) {
    Log log;
    int warnings = 0;
    log.set_sink([&warnings](LogLevel level, std::string_view) { warnings += level == LogLevel::Warning; });
    EXPECT_EQ(fit_stored(log, "builder slot 1", keys::Etagen, 9, 0, 4), 4);
    for (std::size_t i = 0; i < Log::kKeptLines + 10; ++i) log.debug("a frame of a long session");
    EXPECT_EQ(fit_stored(log, "builder slot 1", keys::Etagen, 9, 0, 4), 4);
    EXPECT_EQ(warnings, 1) << "the report is not given again once it left the kept lines";
    log.warning("builder slot 11: stored Etagen 9 is outside 0 to 4; using 4");
    EXPECT_EQ(fit_stored(log, "slot 1", keys::Etagen, 9, 0, 4), 4);
    EXPECT_EQ(warnings, 3) << "a longer line holding this report is another report";
    EXPECT_EQ(fit_stored(log, "slot 1", keys::Etagen, 3, 0, 4), 3);
    EXPECT_EQ(warnings, 3) << "a value in range is not reported";
}

}  // namespace
}  // namespace korvalin
