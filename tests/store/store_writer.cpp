// Writes the kill test's steps into the store in `dir` from `first` on, and
// writes the index of each step to standard output once the step returned.
// It runs until it is killed (or, as a safeguard, after a million steps).
//
// With "--hold MS" in place of the first step it only opens the store, says
// "opened" (or "in use" and ends with 3), and keeps the store open MS
// milliseconds: two started together show which of them got the folder.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <thread>

#include "platform/core/log.h"
#include "platform/store/save_store.h"
#include "store/kill_harness.h"

namespace {

int hold(const char* dir, int milliseconds) {
    korvalin::Log log;
    log.set_echo(false);
    try {
        const korvalin::SaveStore store(dir, log);
        std::puts("opened");
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return 0;
    } catch (const korvalin::SaveStoreInUse&) {
        std::puts("in use");
        return 3;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string_view(argv[2]) == "--hold") return hold(argv[1], std::stoi(argv[3]));
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DIR FIRST_STEP | %s DIR --hold MS\n", argv[0], argv[0]);
        return 2;
    }
    try {
        korvalin::Log log;
        korvalin::SaveStore store(argv[1], log);
        const std::uint64_t first = std::stoull(argv[2]);
        for (std::uint64_t index = first; index < first + 1'000'000; ++index) {
            korvalin::store_test::apply(store, korvalin::store_test::writer_step(index));
            const std::string line = std::to_string(index) + "\n";
            if (::write(STDOUT_FILENO, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return 1;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "store_writer: %s\n", error.what());
        return 1;
    }
    return 0;
}
