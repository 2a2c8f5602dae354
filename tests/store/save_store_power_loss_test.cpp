// Power loss: the device drops every write not followed by a sync of its
// file. The failing VFS keeps what each unsynced write replaced, cuts the
// power at a seeded random moment (any write, truncation or sync may be the
// last), then undoes the unsynced writes. Every write the store acknowledged
// must be there afterwards: the acknowledged value, or the value of the one
// write that was under way.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <string>

#include "platform/store/save_store.h"
#include "store/faulty_vfs.h"
#include "store/kill_harness.h"
#include "store/store_test_support.h"

namespace korvalin {
namespace {

using store_test::CapturedLog;
using store_test::FaultyVfs;
using store_test::ScratchDir;
using store_test::WriterStep;

TEST(SaveStorePowerLoss, AcknowledgedWritesSurviveTheLossOfEverythingUnsynced) {
    const ScratchDir dir;
    FaultyVfs vfs("korvalin-power-loss");
    std::mt19937 random(20261225);
    // What the store acknowledged, by key (nothing: erased).
    std::map<std::string, std::pair<StoredType, std::optional<StoredValue>>> held;
    std::uint64_t next_step = 0;
    std::uint64_t acknowledged = 0;
    int in_flight_kept = 0;
    constexpr int kRounds = 30;

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::optional<WriterStep> in_flight;
        vfs.keep_unsynced_writes(true);
        {
            CapturedLog log;
            SaveStore store(dir.path(), log.log(), SaveStore::Options{vfs.name()});
            vfs.cut_power_after(std::uniform_int_distribution<int>(1, 600)(random));
            while (!vfs.power_cut()) {
                const WriterStep step = store_test::writer_step(next_step++);
                store_test::apply(store, step);
                if (store.has_unsaved_changes()) {
                    in_flight = step;  // it failed, or was saved just before the power went
                    break;
                }
                held[step.key] = {step.type, step.value};
                ++acknowledged;
            }
        }  // the store closes with the device dark, as the machine would not
        vfs.lose_unsynced_writes();
        vfs.restore_power();
        vfs.keep_unsynced_writes(false);

        CapturedLog log;
        const SaveStore store(dir.path(), log.log());
        EXPECT_EQ(log.warnings() + log.errors(), 0u) << log.all();
        for (const auto& [key, expected] : held) {
            const std::optional<StoredValue> found = store_test::read_back(store, key, expected.first);
            if (found == expected.second) continue;
            if (in_flight && in_flight->key == key && found == in_flight->value) {
                ++in_flight_kept;
                held[key].second = found;
                continue;
            }
            ADD_FAILURE() << "key '" << key << "' holds " << store_test::describe(found) << " but "
                          << store_test::describe(expected.second) << " was acknowledged";
        }
        if (in_flight && !held.contains(in_flight->key)) {
            const std::optional<StoredValue> found = store_test::read_back(store, in_flight->key, in_flight->type);
            if (found) held[in_flight->key] = {in_flight->type, found};
        }
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(acknowledged, static_cast<std::uint64_t>(kRounds)) << "the rounds must get past the store's start";
    std::printf("power loss: %d rounds, %llu acknowledged writes kept, %d in-flight writes found saved\n", kRounds,
                static_cast<unsigned long long>(acknowledged), in_flight_kept);
    RecordProperty("acknowledged_writes", static_cast<int>(acknowledged));
}

}  // namespace
}  // namespace korvalin
