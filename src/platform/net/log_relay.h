#pragma once
// Carries log lines from the room service's thread (when the game hosts the
// service) to the game's frame loop: the service's sink only queues lines,
// and the client hands them on from poll().
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/transport/net_log.h"

namespace korvalin::net {

class LogRelay {
public:
    LogRelay() : queue_(std::make_shared<Queue>()) {}

    // A sink safe to call from any thread; it stays valid after the relay goes.
    LogSink thread_safe_sink() const {
        return [queue = queue_](LogSeverity severity, std::string_view text) {
            std::lock_guard lock(queue->mutex);
            if (queue->lines.size() < kMaxQueued) queue->lines.emplace_back(severity, std::string(text));
        };
    }

    // Hands the queued lines to the target, on the calling thread.
    void drain(const LogSink& target) {
        std::vector<std::pair<LogSeverity, std::string>> lines;
        {
            std::lock_guard lock(queue_->mutex);
            lines.swap(queue_->lines);
        }
        if (!target) return;
        for (const auto& [severity, text] : lines) target(severity, text);
    }

private:
    // A game that stops polling must not grow without bound.
    static constexpr std::size_t kMaxQueued = 1000;
    struct Queue {
        std::mutex mutex;
        std::vector<std::pair<LogSeverity, std::string>> lines;
    };
    std::shared_ptr<Queue> queue_;
};

}  // namespace korvalin::net
