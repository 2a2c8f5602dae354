#include "battle/envirement.h"

#include <algorithm>

#include "platform/core/services.h"

namespace korvalin {

namespace {
void set_shown(const ObjectRef& o, bool shown) {
    if (GameObject* g = o.get()) g->set_active(shown);
}
}  // namespace

void Envirement::Start() {
    start_routine(Run(ParticleLeaf, {kLeavesFirst, kLeavesShown, kLeavesPauseMin}));
    start_routine(Run(ParticleWind, {kWindFirst, kWindShown, kWindPauseMin}));
}

Routine Envirement::Run(ObjectRef effect, Cycle cycle) {
    co_await wait(cycle.first);
    for (;;) {
        set_shown(effect, true);
        if (!Ja) co_return;
        co_await wait(cycle.shown);
        set_shown(effect, false);
        // A longest pause set below the shortest one waits the shortest.
        const float lo = static_cast<float>(cycle.pause_min);
        co_await wait(random().range(lo, std::max(lo, randfloat)));
    }
}

}  // namespace korvalin
