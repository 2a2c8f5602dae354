#pragma once
// Repeating and one-shot timers in game time (time scale 0 stops them).
// A repeating timer keeps its phase: the next due time is the previous one
// plus the period, so it does not drift with the frame rate. A frame longer
// than several periods fires it once per elapsed period (at most 8 times).
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

#include "platform/core/game_time.h"

namespace korvalin {

class Component;

struct TimerHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class TimerService {
public:
    explicit TimerService(const GameTime& time) : time_(time) {}

    TimerHandle add(Component* owner, double first_delay, double period, std::function<void()> fn);
    void cancel(TimerHandle handle);
    void cancel_all(const Component* owner);
    // Fires every timer that is due (the timer phase of a frame).
    void fire_due();
    std::size_t count() const { return timers_.size(); }

    // Told of a timer whose call threw; that timer is cancelled and the others go on.
    std::function<void(Component* owner, std::exception_ptr)> on_error;

private:
    struct Timer {
        std::uint64_t id;
        Component* owner;
        double due;
        double period;  // 0 for a one-shot timer
        std::function<void()> fn;
        bool cancelled = false;
    };
    const GameTime& time_;
    std::vector<Timer> timers_;
    std::uint64_t next_id_ = 1;
};

}  // namespace korvalin
