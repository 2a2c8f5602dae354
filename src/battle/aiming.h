#pragma once
// How a weapon of either tower aims: its turning part points along the line
// to the target's centre, and a laser's beam runs from the muzzle to just
// below that centre, drawn in front of the towers. The player's slots
// (LevelTuerme) and the enemy's gunners (SchießenGegner) both aim this way.
#include "platform/core/game_object.h"
#include "platform/media/line.h"

namespace korvalin::aiming {

inline constexpr float kBeamDepth = 175;
inline constexpr float kBeamDrop = 0.2f;  // the beam ends this far below the target's centre

// The rotation, in degrees, that points from `from` toward `to`.
float bearing(Vec3 from, Vec3 to);

// Turns the weapon's turning part toward the target.
void turn_toward(GameObject& turning, const GameObject& target);

// The beam's two ends: the muzzle, and just below the target's centre.
void beam_from(Line& beam, const GameObject& muzzle);
void beam_to(Line& beam, const GameObject& target);

}  // namespace korvalin::aiming
