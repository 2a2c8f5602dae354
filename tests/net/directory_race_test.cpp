// The room directory under calls from many room-host threads at once: a
// name is held by one room only, and ticket numbers stay unique.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "net_test_support.h"
#include "redis_test_server.h"
#include "server/redis_directory.h"
#include "server/room_directory.h"

namespace korvalin::net::testing {
namespace {

// Also the size of the barriers: each waits for exactly this many threads, so a thread that left a
// round early would block the others for good.
constexpr int kThreads = 8;

// Every thread claims the same name at the same moment, round after round;
// the one that got it releases it for the next round.
int rounds_with_two_holders(server::RoomDirectory& directory, int rounds) {
    // The first barrier lines up the claims; the second holds back the release until every thread
    // has tried. Without it a quick winner could free the name for a slower thread, and an honest
    // round would count two winners.
    std::barrier start(kThreads), done(kThreads);
    std::vector<std::atomic<int>> winners(static_cast<std::size_t>(rounds));
    std::vector<std::thread> hosts;
    for (int t = 0; t < kThreads; ++t)
        hosts.emplace_back([&, t] {
            for (int round = 0; round < rounds; ++round) {
                const std::string name = "Room " + std::to_string(round);
                // Each thread gives its own port, 4000 to 4007, so the rival claims for a name
                // come from different host addresses.
                const server::DirectoryRoom room{name, wire::RoomSettings{2, true, true}, 0,
                                                 server::HostAddress{"127.0.0.1",
                                                                     static_cast<std::uint16_t>(4000 + t)}};
                start.arrive_and_wait();
                const bool won = directory.claim(room);
                if (won) winners[static_cast<std::size_t>(round)]++;
                done.arrive_and_wait();
                if (won) directory.release(name);
            }
        });
    for (auto& h : hosts) h.join();
    int more_than_one = 0;
    // Only rounds with two or more winners count; a round that nobody won adds nothing.
    for (auto& w : winners) more_than_one += w > 1 ? 1 : 0;
    return more_than_one;
}

TEST(DirectoryRaces, OneNameIsClaimedOnceAmongTheHostsOfAMemoryDirectory) {
    server::LocalDirectory directory;
    EXPECT_EQ(rounds_with_two_holders(directory, 200), 0);
}

// All eight threads share one directory object, as the hosts of a single node would.
TEST(DirectoryRaces, OneNameIsClaimedOnceAmongTheHostsOfANodeOnRedis) {
    RedisTestServer redis;
    if (!redis.installed()) GTEST_SKIP() << "redis-server is not installed; scripts/install-deps installs it";
    ASSERT_TRUE(redis.ready());
    server::RedisSettings settings;
    settings.port = redis.port();
    settings.node_id = "a";
    std::string error;
    auto directory = server::RedisDirectory::connect(settings, nullptr, &error);
    ASSERT_TRUE(directory) << error;
    EXPECT_EQ(rounds_with_two_holders(*directory, 100), 0);
}

TEST(DirectoryRaces, OneNameMadeOnTwoNodesAtOnceIsSharedByOneOfThem) {
    RedisTestServer redis;
    if (!redis.installed()) GTEST_SKIP() << "redis-server is not installed; scripts/install-deps installs it";
    ASSERT_TRUE(redis.ready());
    // Declared before the directories, so the lock and the lines outlive the log callbacks that
    // use them.
    std::mutex mutex;
    std::vector<std::string> lines;
    auto open = [&](const std::string& id) {
        server::RedisSettings settings;
        settings.port = redis.port();
        settings.node_id = id;
        std::string error;
        auto d = server::RedisDirectory::connect(
            settings,
            [&](LogSeverity, std::string_view text) {
                std::lock_guard lock(mutex);
                lines.emplace_back(text);
            },
            &error);
        // ASSERT macros return nothing and so cannot be used in a lambda that returns a value; the
        // exception fails the test instead.
        if (!d) throw std::runtime_error(error);
        return d;
    };
    auto a = open("a");
    auto b = open("b");
    const server::DirectoryRoom room{"Fern", wire::RoomSettings{2, true, true}, 0,
                                     server::HostAddress{"127.0.0.1", 4000}};
    // Neither has read the other's rooms yet: both take the name for themselves.
    ASSERT_TRUE(a->claim(room));
    ASSERT_TRUE(b->claim(room));
    // The names hash gives the node that holds a name, and each node has a rooms hash of its own.
    // A missing field reads as empty.
    const auto holder = [&] { return redis_command(redis.port(), {"HGET", "korvalin:names", "Fern"}).value_or(""); };
    const auto shared_by = [&](const std::string& id) {
        return !redis_command(redis.port(), {"HGET", "korvalin:rooms:" + id, "Fern"}).value_or("").empty();
    };
    const auto said = [&] {
        std::lock_guard lock(mutex);
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("'Fern' was made on another node") != std::string::npos;
        });
    };
    // The step is empty because the nodes settle the clash without being driven from here. Waiting
    // for the loser's log line as well as for a holder keeps the checks below from running too
    // early.
    ASSERT_TRUE(pump_until([] {}, [&] { return !holder().empty() && said() == 1; }));
    const std::string winner = holder();
    // Either node may win, so the test takes the winner from Redis and expects the opposite of the
    // other.
    const std::string loser = winner == "a" ? "b" : "a";
    EXPECT_TRUE(shared_by(winner));
    EXPECT_FALSE(shared_by(loser));
    // Each node lists the name once, as its own room.
    for (const auto* d : {a.get(), b.get()}) {
        const auto listed = d->list(10);
        EXPECT_EQ(std::count_if(listed.begin(), listed.end(), [](const auto& r) { return r.name == "Fern"; }), 1);
    }
}

TEST(DirectoryRaces, TicketNumbersDrawnOnManyThreadsAreAllDifferent) {
    constexpr int kEach = 50000;
    server::TicketNumbers numbers;
    std::barrier start(kThreads);
    std::vector<std::vector<std::uint64_t>> drawn(kThreads);
    std::vector<std::thread> hosts;
    for (int t = 0; t < kThreads; ++t)
        hosts.emplace_back([&, t] {
            auto& mine = drawn[static_cast<std::size_t>(t)];
            // Space is reserved before the barrier so that allocation does not spread out the
            // draws. Each thread fills only its own vector, so no lock is needed.
            mine.reserve(kEach);
            start.arrive_and_wait();
            for (int i = 0; i < kEach; ++i) mine.push_back(numbers.next());
        });
    for (auto& h : hosts) h.join();
    std::unordered_set<std::uint64_t> seen;
    std::size_t zeros = 0;
    for (const auto& mine : drawn)
        for (std::uint64_t n : mine) {
            // Zeros are counted apart, since a single zero would pass the uniqueness check.
            zeros += n == 0 ? 1 : 0;
            // Chance alone would give a repeat among 400,000 random 64-bit numbers about four
            // times in a billion runs.
            seen.insert(n);
        }
    EXPECT_EQ(zeros, 0u);
    // 400,000 draws of 64 random bits: a repeat means two threads drew one number.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads) * kEach);
}

}  // namespace
}  // namespace korvalin::net::testing
