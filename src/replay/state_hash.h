#pragma once
// A hash of what a level's play decides: every object of the level (not
// those that survive scene changes) with its name, active flag and transform.
// Two runs that agree on it after a frame play the same battle.
#include <cstdint>

namespace korvalin {
class World;
}

namespace korvalin::replay {

std::uint32_t state_hash(const World& world);

}  // namespace korvalin::replay
