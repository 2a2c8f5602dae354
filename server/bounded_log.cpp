/*
 * Passes warnings on until the window's allowance is used up, then counts them by kind. tick()
 * closes a window whose time is over and writes the counts as one line; it runs only when called,
 * so a summary waits for the next call.
 */
#include "server/bounded_log.h"

namespace korvalin::server {

void BoundedLog::line(const net::LogSink& sink, TimeMs now, const std::string& kind, const std::string& text) {
    // Comes first so that a late line closes the old window, then opens its own.
    tick(sink, now);
    if (!window_open_) {
        window_open_ = true;
        window_start_ = now;
        written_ = 0;
    }
    if (written_ < lines_per_window_) {
        ++written_;
        if (sink) sink(net::LogSeverity::Warning, text);
        return;
    }
    ++held_back_[kind];
}

void BoundedLog::tick(const net::LogSink& sink, TimeMs now) {
    if (!window_open_ || now - window_start_ < window_ms_) return;
    window_open_ = false;
    if (held_back_.empty()) return;
    std::uint64_t total = 0;
    std::string kinds;
    for (const auto& [kind, count] : held_back_) {
        total += count;
        kinds += (kinds.empty() ? "" : ", ") + std::to_string(count) + " " + kind;
    }
    held_back_.clear();
    if (sink)
        sink(net::LogSeverity::Warning, std::to_string(total) + " more " + what_ + " in " +
                                            std::to_string(window_ms_ / 1000) + " s not logged one by one: " + kinds);
}

}  // namespace korvalin::server
