#pragma once
// The device's local date and time as scripts write it: 2024-12-24 18:30[:05].
#include <string_view>

#include "platform/core/services.h"

namespace korvalin::sim {

// Throws ScriptError for a malformed or impossible moment (2023-02-29).
LocalDateTime parse_local_time(std::string_view date, std::string_view time);

}  // namespace korvalin::sim
