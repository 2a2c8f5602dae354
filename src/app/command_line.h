#pragma once
// korvalin's command line: every option in one table, the checks between
// them, and what they mean for the game and the window.
#include <filesystem>
#include <optional>

#include "game/game.h"
#include "platform/sdl/window_loop.h"

namespace korvalin::app {

struct CommandLine {
    GameOptions game;
    sdl::WindowOptions window;
    std::filesystem::path replay;         // --replay: a replay to watch (in the window) or check (headless)
    std::filesystem::path record;         // --record: where a headless autoplay run writes its replay
    std::filesystem::path export_replay;  // --export-replay: where the newest kept replay is copied
};

// Reads the command line into `out`. Nothing when the game should start;
// otherwise the exit code (0 after --help or --version, 2 for a wrong
// command line, with one line on standard error saying what is wrong).
std::optional<int> read_command_line(int argc, const char* const* argv, CommandLine& out);

}  // namespace korvalin::app
