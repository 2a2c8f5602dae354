#pragma once
// A real redis-server for one test: on a free loopback port, with its files
// in a scratch folder, stopped at the end. Without the program the test is
// skipped with a message saying how to get it.
#include <gtest/gtest.h>

#include <hiredis/hiredis.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "server/redis_directory.h"
#include "support/scratch_saves.h"

extern char** environ;

namespace korvalin::net::testing {

// The first program of that name on PATH.
inline std::optional<std::string> find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    dirs += ":/usr/sbin:/sbin";
    for (std::size_t at = 0; at <= dirs.size();) {
        // A missing colon gives npos, clamped to the end so that the last entry is read too. With
        // "/a:/b" the entries start at 0 and 3; the next start, 6, is past the size of 5 and ends
        // the loop.
        const std::size_t colon = std::min(dirs.find(':', at), dirs.size());
        const std::filesystem::path candidate = std::filesystem::path(dirs.substr(at, colon - at)) / name;
        // An empty PATH entry leaves the bare name with no parent path; skipping it keeps the
        // current directory out of the search.
        if (!candidate.parent_path().empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        at = colon + 1;
    }
    return std::nullopt;
}

// A TCP port on 127.0.0.1 nobody listens on right now.
inline std::uint16_t free_tcp_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Port 0 in the zeroed address lets the kernel choose; getsockname reads the choice back. If
    // either call fails the result is 0.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// Starts a program with arguments; its output goes to the given file.
inline pid_t spawn_program(const std::vector<std::string>& argv, const std::filesystem::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Runs in the child after the open, so stderr shares the file that descriptor 1 now points to.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int result = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0 ? pid : -1;
}

// One command on a fresh connection; the reply's text, or nothing when
// Redis did not answer within the timeout.
inline std::optional<std::string> redis_command(std::uint16_t port, const std::vector<std::string>& words,
                                                int timeout_ms = 1000) {
    const timeval timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
    redisContext* c = redisConnectWithTimeout("127.0.0.1", port, timeout);
    if (!c || c->err) {
        if (c) redisFree(c);
        return std::nullopt;
    }
    redisSetTimeout(c, timeout);
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const auto& w : words) {
        argv.push_back(w.data());
        lengths.push_back(w.size());
    }
    auto* reply = static_cast<redisReply*>(redisCommandArgv(c, static_cast<int>(argv.size()), argv.data(),
                                                            lengths.data()));
    std::optional<std::string> text;
    if (reply) {
        if (reply->type == REDIS_REPLY_INTEGER) text = std::to_string(reply->integer);
        else if (reply->type == REDIS_REPLY_NIL) text = "";
        else if (reply->str) text = std::string(reply->str, reply->len);
        else text = "";
        freeReplyObject(reply);
    }
    redisFree(c);
    return text;
}

class RedisTestServer {
public:
    RedisTestServer() : folder_("korvalin-redis") {
        program_ = find_program("redis-server");
        if (!program_) return;
        port_ = free_tcp_port();
        start();
    }
    ~RedisTestServer() {
        if (sleeper_.joinable()) sleeper_.join();
        stop();
    }
    RedisTestServer(const RedisTestServer&) = delete;
    RedisTestServer& operator=(const RedisTestServer&) = delete;

    bool installed() const { return program_.has_value(); }
    bool ready() const { return ready_; }
    std::uint16_t port() const { return port_; }
    const std::filesystem::path& folder() const { return folder_.path(); }

    // Kills the server outright: its data is gone with it.
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        ready_ = false;
    }
    // Starts it again, empty, on the same port; true once it answers.
    bool start() {
        stop();
        pid_ = spawn_program({*program_, "--port", std::to_string(port_), "--bind", "127.0.0.1", "--dir",
                              folder_.path().string(), "--save", "", "--appendonly", "no", "--daemonize", "no",
                              "--protected-mode", "yes", "--enable-debug-command", "local"},
                             folder_.path() / ("redis-" + std::to_string(++starts_) + ".log"));
        // Ready when it answers PING; bounded.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pid_ > 0 && std::chrono::steady_clock::now() < deadline) {
            if (redis_command(port_, {"PING"}, 200) == "PONG") return ready_ = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // Makes the server stall for that long (DEBUG SLEEP), from another
    // thread; returns once the stall has begun.
    void stall(double seconds) {
        if (sleeper_.joinable()) sleeper_.join();
        stalled_ = true;
        sleeper_ = std::thread([this, seconds] {
            redis_command(port_, {"DEBUG", "SLEEP", std::to_string(seconds)}, static_cast<int>(seconds * 1000) + 5000);
            stalled_ = false;
        });
        // Begun when a PING goes unanswered; bounded.
        for (int tries = 0; tries < 50 && stalled_; ++tries)
            if (!redis_command(port_, {"PING"}, 100)) return;
    }
    // Whether the stall has not ended yet (the DEBUG SLEEP has not returned).
    bool stalled() const { return stalled_; }
    void wait_stall_over() {
        if (sleeper_.joinable()) sleeper_.join();
    }

private:
    test::ScratchSaves folder_;
    std::optional<std::string> program_;
    std::uint16_t port_ = 0;
    pid_t pid_ = -1;
    bool ready_ = false;
    int starts_ = 0;
    std::atomic<bool> stalled_{false};
    std::thread sleeper_;
};

// A fixture with a redis-server of its own; skipped when the program is missing.
class RedisTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!redis_.installed()) GTEST_SKIP() << "redis-server is not installed; scripts/install-deps installs it";
        ASSERT_TRUE(redis_.ready()) << "redis-server did not answer; see " << (redis_.folder() / "redis-1.log");
    }
    // The room directory in that Redis of the node named `node`, logging to `log`.
    std::shared_ptr<server::RedisDirectory> directory(const std::string& node, net::LogSink log = nullptr) {
        server::RedisSettings settings;
        settings.port = redis_.port();
        settings.node_id = node;
        std::string error;
        auto d = server::RedisDirectory::connect(settings, std::move(log), &error);
        if (!d) throw std::runtime_error(error);
        return d;
    }
    RedisTestServer redis_;
};

}  // namespace korvalin::net::testing
