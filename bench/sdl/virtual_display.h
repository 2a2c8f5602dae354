#pragma once
// A window benchmark needs a display: without one, the program runs itself
// again under xvfb-run on a virtual one.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace korvalin::bench {

// Returns only when there is a display to use (or none can be had, said on stderr).
inline void run_on_a_display(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if ((display && *display) || std::getenv("KORVALIN_BENCH_NO_XVFB")) return;
    setenv("KORVALIN_BENCH_NO_XVFB", "1", 1);
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                               const_cast<char*>("-screen 0 1920x1080x24")};
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::fprintf(stderr, "%s: no display and no xvfb-run; the window benchmarks will be skipped\n", argv[0]);
}

}  // namespace korvalin::bench
