#pragma once
// The player's extra floors as the enemy's items count them: one value per
// game, shared by every ItemsGegner and kept across scenes. Enemy floor items
// aim at "Tower 1" up to "Tower " + Tuerme. An ItemsGegner sets it from
// "Etagen" when it starts; a player's slot that takes over the floor above
// sets it to its own slot number (LevelTuerme).
#include "platform/core/engine.h"

namespace korvalin {

struct EnemyItemTargets {
    int Tuerme = 0;
};

inline EnemyItemTargets& enemy_item_targets(Engine& engine) { return engine.state().get<EnemyItemTargets>(); }

}  // namespace korvalin
