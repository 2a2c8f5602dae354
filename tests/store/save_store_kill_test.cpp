// Killed at any moment, the store loses no acknowledged write: a writer
// process is killed with SIGKILL at seeded random moments and the store is
// checked after each kill.
#include <gtest/gtest.h>

#include <string>

#include "store/kill_harness.h"
#include "store/store_test_support.h"

namespace korvalin {
namespace {

TEST(SaveStoreKill, NoAcknowledgedWriteIsLost) {
    const store_test::ScratchDir dir;
    store_test::KillSettings settings;
    settings.seed = 20261223;
    store_test::KillRounds rounds(KORVALIN_STORE_WRITER, dir.path(), settings);

    constexpr int kRounds = 24;
    std::uint64_t acknowledged = 0;
    int in_flight_saved = 0;
    for (int round = 0; round < kRounds; ++round) {
        const store_test::KillRound result = rounds.run_one();
        acknowledged += result.acknowledged;
        in_flight_saved += result.in_flight_step_was_saved ? 1 : 0;
        for (const std::string& problem : result.problems) ADD_FAILURE() << "round " << round << ": " << problem;
        if (!result.problems.empty()) break;
    }
    // The rounds must have exercised the store, not only its start-up.
    EXPECT_GT(acknowledged, static_cast<std::uint64_t>(kRounds));
    RecordProperty("acknowledged_writes", static_cast<int>(acknowledged));
    RecordProperty("in_flight_writes_saved", in_flight_saved);
}

}  // namespace
}  // namespace korvalin
