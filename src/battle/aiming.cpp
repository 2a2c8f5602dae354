/*
 * Works in the x-y plane: depth never enters the angle, and both beam ends get kBeamDepth instead
 * of their object's own.
 */
#include "battle/aiming.h"

#include <cmath>

#include "platform/core/math.h"

namespace korvalin::aiming {

// A target one unit right and one up gives 45, one straight above 90.
float bearing(Vec3 from, Vec3 to) { return std::atan2(to.y - from.y, to.x - from.x) * kRadToDeg; }

void turn_toward(GameObject& turning, const GameObject& target) {
    turning.set_rotation(bearing(turning.position(), target.position()));
}

void beam_from(Line& beam, const GameObject& muzzle) {
    const Vec3 at = muzzle.position();
    beam.SetPosition(0, {at.x, at.y, kBeamDepth});
}

void beam_to(Line& beam, const GameObject& target) {
    const Vec3 at = target.position();
    beam.SetPosition(1, {at.x, at.y - kBeamDrop, kBeamDepth});
}

}  // namespace korvalin::aiming
