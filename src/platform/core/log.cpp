/*
 * Keeps a bounded history of log lines and hands each whole line to the sink or standard error.
 */
#include "platform/core/log.h"

#include <cstdio>

namespace korvalin {

namespace {
// The first `limit` bytes of a text, not cutting a UTF-8 character in two.
std::string_view cut(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text;
    // text[end] is the first byte left out: with limit 2048 and a three-byte character starting at
    // 2047, it is a continuation byte, so end steps back to 2047.
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}
}  // namespace

void Log::write(LogLevel level, std::string_view text) {
    // Both deques drop and grow together, so an index names the same line in each.
    if (lines_.size() == kKeptLines) {
        lines_.pop_front();
        levels_.pop_front();
    }
    const std::string_view kept = cut(text, kKeptLineBytes);
    lines_.emplace_back(kept);
    if (kept.size() < text.size()) lines_.back() += " …";
    levels_.push_back(level);
    ++written_;
    // A sink gets the line even with echo_ off.
    if (sink_) {
        sink_(level, text);
        return;
    }
    if (!echo_) return;
    const char* prefix = level == LogLevel::Debug ? "" : level == LogLevel::Warning ? "warning: " : "error: ";
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
}

bool Log::warning_once(std::string_view text) {
    if (!given_once_.emplace(text).second) return false;
    warning(text);
    return true;
}

// Finds nothing in dropped lines or cut-off tails.
bool Log::contains(std::string_view text) const {
    for (const auto& line : lines_)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace korvalin
