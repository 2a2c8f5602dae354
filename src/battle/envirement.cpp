/*
 * Runs one show-and-pause routine twice, once per effect, each with its own timings and sharing
 * only the longest pause and the keep-cycling flag.
 */
#include "battle/envirement.h"

#include <algorithm>

#include "platform/core/services.h"

namespace korvalin {

void Envirement::Start() {
    start_routine(Run(ParticleLeaf, {kLeavesFirst, kLeavesShown, kLeavesPauseMin}));
    start_routine(Run(ParticleWind, {kWindFirst, kWindShown, kWindPauseMin}));
}

Routine Envirement::Run(ObjectRef effect, Cycle cycle) {
    co_await wait(cycle.first);
    for (;;) {
        if (effect) effect->set_active(true);
        // The flag is read only here, so clearing it ends the cycle just after the next showing
        // begins, with the effect left on.
        if (!Ja) co_return;
        co_await wait(cycle.shown);
        if (effect) effect->set_active(false);
        // A longest pause set below the shortest one waits the shortest.
        const float lo = static_cast<float>(cycle.pause_min);
        co_await wait(random().range(lo, std::max(lo, randfloat)));
    }
}

}  // namespace korvalin
