/*
 * Maps each command word of a script to its function, with the lookup and the list of names both
 * reading the one table so that they cannot disagree.
 */
#include <array>
#include <utility>

#include "sim/commands.h"

namespace korvalin::sim {

namespace {
// A size larger than the list would leave entries with an empty name and a null function; a
// smaller one does not compile.
constexpr std::array<std::pair<std::string_view, Command>, 28> kCommands{{
    {"seed", cmd_seed},         {"clock", cmd_clock},         {"step", cmd_step},       {"advance", cmd_advance},
    {"frames", cmd_frames},     {"timescale", cmd_timescale}, {"store", cmd_store},     {"load", cmd_load},
    {"open", cmd_open},         {"call", cmd_call},           {"press", cmd_press},     {"slide", cmd_slide},
    {"drag", cmd_drag},         {"type", cmd_type},           {"contact", cmd_contact}, {"new", cmd_new},
    {"spawn", cmd_spawn},       {"destroy", cmd_destroy},     {"set", cmd_set},         {"rename", cmd_rename},
    {"random", cmd_random},     {"expect", cmd_expect},       {"print", cmd_print},     {"ads", cmd_ads},
    {"instance", cmd_instance}, {"replay", cmd_replay},       {"replays", cmd_replays}, {"tap", cmd_tap},
}};
}  // namespace

Command find_command(std::string_view name) {
    for (const auto& [n, c] : kCommands)
        if (n == name) return c;
    return nullptr;
}

// The views point at string literals, so they outlive the vector.
std::vector<std::string_view> command_names() {
    std::vector<std::string_view> out;
    for (const auto& [n, c] : kCommands) out.push_back(n);
    return out;
}

}  // namespace korvalin::sim
