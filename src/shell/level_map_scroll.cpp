/*
 * Moves the map vertically within its two limits, which min and max sort because std::clamp needs
 * the lower bound first.
 */
#include "shell/level_map_scroll.h"

#include <algorithm>

namespace korvalin {

void LevelMapScroll::Up() { move_by(-Step); }
void LevelMapScroll::Down() { move_by(Step); }
void LevelMapScroll::Drag(float dy) { move_by(dy); }

void LevelMapScroll::move_by(float dy) {
    float& y = object().local().position.y;
    y = std::clamp(y + dy, std::min(LastLevels, FirstLevels), std::max(LastLevels, FirstLevels));
}

}  // namespace korvalin
