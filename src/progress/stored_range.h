#pragma once
// Stored values the tower's components use as indices or caps. A value out of
// its range (a damaged or hand-edited save) is used clamped and reported once,
// where it is read; the store itself is left as it is.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/core/log.h"

namespace korvalin {

// Several components of one scene may read the same key (two top pieces), and
// every scene load reads it again: the same report is given once a game.
inline void report_fitted(Log& log, const std::string& text) { log.warning_once(text); }

inline int fit_stored(Log& log, std::string_view owner, std::string_view key, int value, int lowest, int highest,
                      bool warn = true) {
    if (value >= lowest && value <= highest) return value;
    const int fit = std::clamp(value, lowest, highest);
    if (warn)
        report_fitted(log, fmt::format("{}: stored {} {} is outside {} to {}; using {}", owner, key, value, lowest,
                                       highest, fit));
    return fit;
}

inline float fit_stored(Log& log, std::string_view owner, std::string_view key, float value, float lowest,
                        float highest) {
    if (value >= lowest && value <= highest) return value;
    const float fit = std::isnan(value) ? lowest : std::clamp(value, lowest, highest);
    report_fitted(log, fmt::format("{}: stored {} {} is outside {} to {}; using {}", owner, key, value, lowest, highest,
                                   fit));
    return fit;
}

// A stored interval in seconds: a value that is not positive and finite
// would stop a weapon or fire it every frame; it is used as 1 and reported.
inline float fit_stored_interval(Log& log, std::string_view owner, std::string_view key, float value) {
    if (value > 0 && std::isfinite(value)) return value;
    log.warning(fmt::format("{}: stored {} {} is not a positive interval; using 1", owner, key, value));
    return 1;
}

}  // namespace korvalin
