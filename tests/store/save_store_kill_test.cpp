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

// The writer in its ordinary mode, killed after `acks` acknowledged steps.
// Returns how many it acknowledged in all.
std::uint64_t write_then_kill(const fs::path& dir, std::uint64_t acks) {
    std::array<int, 2> pipe_fds{};
    if (::pipe2(pipe_fds.data(), O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    const std::string program = KORVALIN_STORE_WRITER;
    const std::string folder = dir.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    std::array<const char*, 4> argv = {program.c_str(), folder.c_str(), "0", nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, const_cast<char**>(argv.data()),
                                    environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    if (spawned != 0) throw std::runtime_error("cannot start " + program);
    std::uint64_t seen = 0;
    bool killed = false;
    std::array<char, 4096> chunk{};
    for (ssize_t got; (got = ::read(pipe_fds[0], chunk.data(), chunk.size())) > 0;) {
        for (ssize_t i = 0; i < got; ++i) seen += chunk[static_cast<std::size_t>(i)] == '\n' ? 1 : 0;
        if (!killed && seen >= acks) {
            ::kill(child, SIGKILL);
            killed = true;
        }
    }
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return seen;
}

// After a kill the log holds the latest acknowledged writes. Deleted, cut
// short or with a byte changed, SQLite reads the older state and its seal
// agrees with it; the store must say that saved changes are missing.
TEST(SaveStoreKill, ALogDeletedCutOrDamagedAfterAKillIsReported) {
    const struct {
        const char* name;
        void (*tamper)(const fs::path& log);
    } cases[] = {
        {"deleted", [](const fs::path& log) { fs::remove(log); }},
        {"cut to half", [](const fs::path& log) { fs::resize_file(log, fs::file_size(log) / 2); }},
        {"a byte flipped",
         [](const fs::path& log) {
             std::string bytes = store_test::read_bytes(log);
             bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
             store_test::write_bytes(log, bytes);
         }},
    };
    for (const auto& c : cases) {
        for (const std::uint64_t acks : {12u, 30u}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(acks) + " writes");
            const store_test::ScratchDir dir;
            const std::uint64_t acknowledged = write_then_kill(dir.path(), acks);
            ASSERT_GE(acknowledged, acks);
            const fs::path log_file = dir.path() / "Saves.sqlite-wal";
            ASSERT_GT(fs::file_size(log_file), 32u) << "the kill left no log to damage";
            c.tamper(log_file);

            store_test::CapturedLog log;
            {
                const SaveStore store(dir.path(), log.log());
                EXPECT_EQ(log.errors(), 1u) << log.all();
                EXPECT_NE(log.all().find("was deleted, cut short or damaged"), std::string::npos) << log.all();
            }
            // Said once: the next start reads the same state without a word.
            log.clear();
            { const SaveStore again(dir.path(), log.log()); }
            EXPECT_EQ(log.all(), "");
        }
    }
}

}  // namespace
}  // namespace korvalin
