#include "platform/core/log.h"

#include <cstdio>

namespace korvalin {

void Log::write(LogLevel level, std::string_view text) {
    // Memory is bounded: a long soak keeps only the most recent lines.
    constexpr std::size_t kMaxKept = 100000;
    if (lines_.size() >= kMaxKept) lines_.erase(lines_.begin(), lines_.begin() + kMaxKept / 2);
    lines_.emplace_back(text);
    if (sink_) {
        sink_(level, text);
        return;
    }
    if (!echo_) return;
    const char* prefix = level == LogLevel::Debug ? "" : level == LogLevel::Warning ? "warning: " : "error: ";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
}

bool Log::contains(std::string_view text) const {
    for (const auto& line : lines_)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace korvalin
