#pragma once
// The script commands. Each takes the words after its name; a line it cannot
// carry out throws ScriptError. docs/sim.md describes every one.
#include <string_view>
#include <vector>

#include "sim/args.h"

namespace korvalin::sim {

class Session;

using Command = void (*)(Session&, Args&);

// nullptr for a name that is not a command.
Command find_command(std::string_view name);
std::vector<std::string_view> command_names();

// time and frames (commands_time.cpp)
void cmd_seed(Session&, Args&);
void cmd_clock(Session&, Args&);
void cmd_step(Session&, Args&);
void cmd_advance(Session&, Args&);
void cmd_frames(Session&, Args&);
void cmd_timescale(Session&, Args&);
// save store (commands_store.cpp)
void cmd_store(Session&, Args&);
// scenes (commands_scene.cpp)
void cmd_load(Session&, Args&);
void cmd_open(Session&, Args&);
void cmd_instance(Session&, Args&);
// what a player does (commands_input.cpp)
void cmd_call(Session&, Args&);
void cmd_press(Session&, Args&);
void cmd_slide(Session&, Args&);
void cmd_drag(Session&, Args&);
void cmd_type(Session&, Args&);
// a tap through the window's input router (commands_tap.cpp)
void cmd_tap(Session&, Args&);
// objects (commands_objects.cpp)
void cmd_contact(Session&, Args&);
void cmd_new(Session&, Args&);
void cmd_spawn(Session&, Args&);
void cmd_destroy(Session&, Args&);
void cmd_set(Session&, Args&);
void cmd_rename(Session&, Args&);
// random draws (commands_random.cpp)
void cmd_random(Session&, Args&);
// rewarded videos (commands_ads.cpp)
void cmd_ads(Session&, Args&);
// checks (commands_expect.cpp)
void cmd_expect(Session&, Args&);
// replays (commands_replay.cpp)
void cmd_replay(Session&, Args&);
void cmd_replays(Session&, Args&);
// looking around (commands_print.cpp)
void cmd_print(Session&, Args&);

}  // namespace korvalin::sim
