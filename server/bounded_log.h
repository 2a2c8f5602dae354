#pragma once
// Log lines that can come by the thousand (one per disconnect) kept to a
// bounded number: in each window the first few are written as they come,
// the rest only counted by kind, and one line sums them up when the window
// ends.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "platform/net/transport/net_log.h"
#include "server/outbox.h"

namespace korvalin::server {

class BoundedLog {
public:
    BoundedLog(std::string what, std::size_t lines_per_window, TimeMs window_ms)
        : what_(std::move(what)), lines_per_window_(lines_per_window), window_ms_(window_ms) {}

    // A line of the given kind (say "handshake timeout").
    void line(const net::LogSink& sink, TimeMs now, const std::string& kind, const std::string& text);
    // Writes the summary of a window that has ended; call now and then.
    void tick(const net::LogSink& sink, TimeMs now);

private:
    std::string what_;
    std::size_t lines_per_window_;
    TimeMs window_ms_;
    TimeMs window_start_ = 0;
    bool window_open_ = false;
    std::size_t written_ = 0;
    std::map<std::string, std::uint64_t> held_back_;
};

}  // namespace korvalin::server
