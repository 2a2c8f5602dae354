/*
 * Turns a stored or fallback upgrade level into a number from 0 to 1 for battle.
 */
#include "progress/item_upgrades.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/store/save_store.h"

namespace korvalin {

float upgrade_level(const SaveStore& store, Log& log, std::string_view key, float fallback) {
    float level = fallback;
    if (store.Exists(key)) level = store.ReadFloat(key);
    if (level >= 0 && level <= 1) return level;
    // NaN fails both comparisons above and would pass through clamp unchanged, so it becomes 0;
    // 1.4 becomes 1.
    const float fitted = std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 1.0f);
    const std::string line = fmt::format("upgrade level {} = {} is outside 0 to 1; using {}", key, level, fitted);
    if (!log.contains(line)) log.warning(line);
    return fitted;
}

}  // namespace korvalin
