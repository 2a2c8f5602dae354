// Killed at any moment, the store loses no acknowledged write: a writer
// process is killed with SIGKILL at seeded random moments and the store is
// checked after each kill.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/core/log.h"
#include "platform/store/save_store.h"
#include "store/kill_harness.h"
#include "store/store_test_support.h"

extern char** environ;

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

namespace korvalin {
namespace {

namespace fs = std::filesystem;

// Starts the writer in its "--hold 0" mode: it opens the store and ends.
pid_t start_opening(const fs::path& dir) {
    const std::string program = KORVALIN_STORE_WRITER;
    const std::string folder = dir.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::array<const char*, 5> argv = {program.c_str(), folder.c_str(), "--hold", "0", nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, const_cast<char**>(argv.data()),
                                    environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + program);
    return child;
}

// A damaged save beside the copy of the last clean exit: the writer's start
// moves the file aside and restores the copy; it is killed at random moments
// of that. Every next start must read the copy's progress.
TEST(SaveStoreKill, AStopWhileADamagedFileIsReplacedNeverLosesTheLastGoodCopy) {
    const store_test::ScratchDir dir;
    const fs::path file = dir.path() / "Saves.sqlite";
    const fs::path good = dir.path() / "Saves.sqlite.last-good";
    {
        Log quiet;
        quiet.set_echo(false);
        SaveStore store(dir.path(), quiet);
        store.WriteInt("Coin", 777);
        store.WriteBool("CoinsAnfang", true);
    }
    const std::string good_bytes = store_test::read_bytes(good);
    const auto damage = [&] {
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path() != good) fs::remove_all(entry.path());
        store_test::write_bytes(file, std::string(8192, 'x'));
    };

    // How long an uninterrupted start takes: the kills fall within it.
    damage();
    const auto started = std::chrono::steady_clock::now();
    int status = 0;
    ::waitpid(start_opening(dir.path()), &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const auto full = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

    std::mt19937 random(20270104);
    std::uniform_int_distribution<long> delay_us(0, full.count());
    constexpr int kRounds = 40;
    int killed = 0;
    for (int round = 0; round < kRounds; ++round) {
        damage();
        const pid_t child = start_opening(dir.path());
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        killed += WIFSIGNALED(status) ? 1 : 0;

        store_test::CapturedLog log;
        {
            const SaveStore store(dir.path(), log.log());
            ASSERT_TRUE(store.Exists("Coin")) << "round " << round << ": empty progress\n" << log.all();
            EXPECT_EQ(store.ReadInt("Coin"), 777) << "round " << round;
            EXPECT_EQ(log.errors(), 0u) << "round " << round << "\n" << log.all();
        }
        ASSERT_EQ(store_test::read_bytes(good), good_bytes) << "round " << round << ": the copy was changed";
    }
    EXPECT_GE(killed, kRounds / 4) << "too few kills came before the start ended";
    RecordProperty("killed_during_start", killed);
}

}  // namespace
}  // namespace korvalin
