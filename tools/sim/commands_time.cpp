// seed, clock, step, advance, frames, timescale
#include <fmt/format.h>

#include <cmath>

#include "sim/commands.h"
#include "sim/local_time.h"
#include "sim/script_error.h"
#include "sim/session.h"

namespace korvalin::sim {

namespace {
// An hour: far more than any frame, far less than the clocks can count.
constexpr double kMaxFrameStep = 3600;
}  // namespace

void cmd_seed(Session& s, Args& a) {
    const auto seed = a.integer("the seed");
    a.finish();
    // Must come before the cast: -1 would otherwise wrap to the largest 64-bit seed.
    if (seed < 0) throw ScriptError("the seed must not be negative");
    s.engine().random().seed(static_cast<std::uint64_t>(seed));
}

void cmd_clock(Session& s, Args& a) {
    const std::string date = a.word("the date YYYY-MM-DD");
    const std::string time = a.word("the time HH:MM[:SS]");
    a.finish();
    s.engine().services().clock.set(parse_local_time(date, time));
}

void cmd_step(Session& s, Args& a) {
    const double seconds = a.number("the frame step in seconds");
    a.finish();
    // Zero is refused because cmd_advance divides by the frame step. The negated comparison
    // refuses NaN too.
    if (!(seconds > 0) || seconds > kMaxFrameStep)
        throw ScriptError(fmt::format("the frame step must be more than 0 and at most {} seconds", kMaxFrameStep));
    s.set_frame_step(static_cast<float>(seconds));
}

void cmd_advance(Session& s, Args& a) {
    const double seconds = a.number("the seconds to advance");
    a.finish();
    if (seconds < 0) throw ScriptError("cannot advance by a negative time");
    // Whole frames only: the nearest count of frame steps.
    const double frames = std::round(seconds / static_cast<double>(s.frame_step()));
    // Tested while the count is still a double, since converting one too large for the integer
    // type is undefined behaviour.
    if (frames > 1e9) throw ScriptError("that is more than a billion frames");
    s.run_frames(static_cast<std::uint64_t>(frames));
}

void cmd_frames(Session& s, Args& a) {
    const auto n = a.integer("the number of frames");
    a.finish();
    // Tested before the cast, which would turn a negative count into an enormous one.
    if (n < 0) throw ScriptError("the number of frames must not be negative");
    s.run_frames(static_cast<std::uint64_t>(n));
}

void cmd_timescale(Session& s, Args& a) {
    const double scale = a.number("the time scale");
    a.finish();
    // Zero is accepted; only negative scales are refused.
    if (scale < 0) throw ScriptError("the time scale must not be negative");
    s.engine().set_time_scale(static_cast<float>(scale));
}

}  // namespace korvalin::sim
