#pragma once
// The receiving device's check of the opponent's shots against the tower his
// device declared. His weapons arrive right behind his tower's description
// (a kind per floor); each floor of the copy then fires only its own kind,
// and no faster than that kind fires on the quickest tower the builder can
// make: the base interval of 1 s lowered by five purchases of 0.1 s, divided
// by the kind's divisor. Shots come over the network, so they may bunch: a
// floor may fire ahead by up to kJitterSeconds' worth of shots, which it
// earns back only by firing slower. A shot that fails the check is dropped
// (the caller counts it); the floors keep their weapons when the copy's
// floors take lower names after a loss.
#include <span>
#include <vector>

#include "platform/core/handle.h"

namespace korvalin {

class World;

class ShotCheck {
public:
    // ENet resends a lost reliable datagram after about a round trip and
    // waits twice as long after each further loss; behind one or two losses
    // on a poor mobile link (round trips of some hundred milliseconds) shots
    // arrive up to about 2 s late, all at once. They pass; a modified device
    // gains at most this much fire once, never a faster rate.
    static constexpr double kJitterSeconds = 2;

    // The quickest interval of a weapon kind (1-8), in seconds.
    static double fastest_interval(int kind);

    enum class Declaration {
        Taken,    // the first, bound to the copy's floors as they stand
        Same,     // heard again (after each answer to "I am in the match")
        Differs,  // another than the one taken: a tower's weapons do not change
        NoCopy,   // the copy is not built yet: not taken
    };
    // The opponent's weapons, kind (0 none, 1-8) on floors 1-5, at `now` (real seconds).
    Declaration declare(std::span<const int> kinds, const World& world, double now);

    // Why a shot of `kind` from the copy's floor `from` must be dropped, or
    // nothing; a shot that passes uses up its share of the floor's allowance.
    const char* problem(const GameObject& from, int kind, double now);

private:
    struct Armed {
        ObjectRef floor;
        int kind = 0;
        double allowance = 0;  // shots the floor may fire at once now
        double updated = 0;    // when the allowance was last brought up to date
    };
    std::vector<int> declared_;
    std::vector<Armed> floors_;
};

}  // namespace korvalin
