#pragma once
// Runs one of the programs through the shell and keeps what it printed.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace korvalin::test {

struct ProgramRun {
    int status = -1;     // the exit code; -1 when it did not exit normally
    std::string output;  // standard output and standard error together
};

// `command` is a shell command line; every run is bounded by `timeout`.
inline ProgramRun run_program(const std::string& command, int timeout_seconds = 60) {
    ProgramRun run;
    const std::string line = "ASAN_OPTIONS=detect_leaks=0 timeout --preserve-status -s INT " +
                             std::to_string(timeout_seconds) + " " + command + " 2>&1";
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace korvalin::test
