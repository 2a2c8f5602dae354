/*
 * Decides whether a shot reported for the opponent's tower could really have been fired. declare
 * binds each armed floor of the copy to its weapon kind once, and problem then tests each shot
 * against that floor. The rate test is an allowance that grows with time, is capped, and pays one
 * for each shot that passes.
 */
#include "multiplayer/shot_check.h"

#include <algorithm>

#include "battle/object_names.h"
#include "platform/core/world.h"
#include "progress/tower.h"

namespace korvalin {

namespace {

// The quickest floor the builder sells: every purchase of its interval made.
constexpr double kFastestBaseInterval = double{tower::kBaseInterval} - tower::kIntervalPurchases * tower::kIntervalStep;

// With a divisor of 1 the fastest interval is 0.5 s, which gives 1 + 2 / 0.5 = 5 shots at once.
double capacity(int kind) { return 1 + ShotCheck::kJitterSeconds / ShotCheck::fastest_interval(kind); }

}  // namespace

double ShotCheck::fastest_interval(int kind) { return kFastestBaseInterval / tower::interval_divisor(kind); }

ShotCheck::Declaration ShotCheck::declare(std::span<const int> kinds, const World& world, double now) {
    if (!declared_.empty())
        return std::equal(kinds.begin(), kinds.end(), declared_.begin(), declared_.end()) ? Declaration::Same
                                                                                          : Declaration::Differs;
    // Nothing is stored here, so the same declaration can be offered again once the copy stands.
    if (!world.find(names::EnemyFloor(1))) return Declaration::NoCopy;
    declared_.assign(kinds.begin(), kinds.end());
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        GameObject* floor = world.find(names::EnemyFloor(static_cast<int>(i) + 1));
        if (floor && kinds[i] > 0) floors_.push_back({floor, kinds[i], capacity(kinds[i]), now});
    }
    return Declaration::Taken;
}

const char* ShotCheck::problem(const GameObject& from, int kind, double now) {
    if (declared_.empty()) return "a shot before its tower declared its weapons";
    const auto armed = std::find_if(floors_.begin(), floors_.end(),
                                    [&](const Armed& a) { return a.floor.get() == &from; });
    if (armed == floors_.end()) return "a shot from a floor with no weapon";
    if (kind != armed->kind) return "a shot of another weapon than its floor's";
    // Fractions count: 0.25 s at an interval of 0.5 s earns half a shot.
    const double earned = std::max(0.0, now - armed->updated) / fastest_interval(kind);
    armed->allowance = std::min(capacity(kind), armed->allowance + earned);
    armed->updated = now;
    if (armed->allowance < 1) return "a shot faster than its weapon fires";
    armed->allowance -= 1;
    return nullptr;
}

}  // namespace korvalin
