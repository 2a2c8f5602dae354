/*
 * Totals a replay's frames over its runs and names its result.
 */
#include "replay/replay.h"

namespace korvalin::replay {

std::uint64_t Replay::frame_count() const {
    std::uint64_t n = 0;
    for (const FrameRun& run : frames) n += run.frames;
    return n;
}

const char* result_name(Result result) {
    switch (result) {
        case Result::Won: return "won";
        case Result::Lost: return "lost";
        case Result::Unfinished: return "unfinished";
        case Result::NoWinner: return "over without a winner";
    }
    // Reached only by a value outside the enumerators, such as a cast number.
    return "unfinished";
}

}  // namespace korvalin::replay
