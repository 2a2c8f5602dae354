// Two copies of the game started together on one save folder: exactly one
// opens the store, the other is told the file is in use.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "store/store_test_support.h"

extern char** environ;

namespace korvalin {
namespace {

struct Started {
    pid_t pid = 0;
    int output = -1;
};

Started start_holder(const std::string& dir) {
    std::array<int, 2> pipe_fds{};
    EXPECT_EQ(::pipe2(pipe_fds.data(), O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    const std::string program = KORVALIN_STORE_WRITER;
    std::array<const char*, 5> argv = {program.c_str(), dir.c_str(), "--hold", "150", nullptr};
    Started started;
    started.output = pipe_fds[0];
    EXPECT_EQ(posix_spawn(&started.pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv.data()), environ),
              0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    return started;
}

// What the holder said, once it has ended.
std::string finish(const Started& started, int& status) {
    std::string said;
    std::array<char, 256> chunk{};
    for (ssize_t got; (got = ::read(started.output, chunk.data(), chunk.size())) > 0;)
        said.append(chunk.data(), static_cast<std::size_t>(got));
    ::close(started.output);
    ::waitpid(started.pid, &status, 0);
    return said;
}

TEST(SaveStoreStartRace, OfTwoCopiesStartedTogetherExactlyOneRuns) {
    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        const store_test::ScratchDir dir;  // a new folder each round: the first open also creates the file
        const Started first = start_holder(dir.path().string());
        const Started second = start_holder(dir.path().string());
        int first_status = 0;
        int second_status = 0;
        const std::string first_said = finish(first, first_status);
        const std::string second_said = finish(second, second_status);
        const int opened = (first_said == "opened\n" ? 1 : 0) + (second_said == "opened\n" ? 1 : 0);
        const int refused = (first_said == "in use\n" ? 1 : 0) + (second_said == "in use\n" ? 1 : 0);
        ASSERT_TRUE(opened == 1 && refused == 1)
            << "round " << round << ": the copies said '" << first_said << "' and '" << second_said << "'";
    }
}

}  // namespace
}  // namespace korvalin
