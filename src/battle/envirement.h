#pragma once
// Falling leaves and gusts of wind over a level, each switched on and off in
// an endless cycle of its own with random pauses. Scenery only: nothing in
// play depends on it.
#include "platform/core/component.h"

namespace korvalin {

class Envirement : public Component {
public:
    static constexpr std::string_view kTypeName = "Envirement";
    static constexpr double kLeavesFirst = 4, kLeavesShown = 10, kLeavesPauseMin = 5;
    static constexpr double kWindFirst = 20, kWindShown = 7, kWindPauseMin = 8;

    ObjectRef ParticleLeaf;
    ObjectRef ParticleWind;
    float randfloat = 15;  // the longest pause between two showings, in seconds
    bool Ja = true;        // keep cycling

    void Start() override;

private:
    struct Cycle {
        double first, shown, pause_min;
    };
    Routine Run(ObjectRef effect, Cycle cycle);
};

}  // namespace korvalin
