/*
 * Holds timers in one vector and calls those whose due time the game clock has reached. Cancelling
 * only sets a flag; entries are erased at the end of fire_due, so a timer's call may add or cancel
 * timers without shifting the indexes the loop walks by.
 */
#include "platform/core/timers.h"

#include <algorithm>

namespace korvalin {

TimerHandle TimerService::add(Component* owner, double first_delay, double period, std::function<void()> fn) {
    const std::uint64_t id = next_id_++;
    timers_.push_back(Timer{id, owner, time_.game + first_delay, period, std::move(fn)});
    return TimerHandle{id};
}

void TimerService::cancel(TimerHandle handle) {
    for (auto& t : timers_)
        if (t.id == handle.id) t.cancelled = true;
}

void TimerService::cancel_all(const Component* owner) {
    for (auto& t : timers_)
        if (t.owner == owner) t.cancelled = true;
}

void TimerService::fire_due() {
    constexpr int kMaxCatchUp = 8;
    // Timers added while firing wait for the next frame.
    const std::size_t n = timers_.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (int fired = 0; fired < kMaxCatchUp; ++fired) {
            Timer& t = timers_[i];
            if (t.cancelled || time_.game + kTimeEpsilon < t.due) break;
            if (t.period > 0) {
                t.due += t.period;
            } else {
                // Flagged before the call, so the next pass of the inner loop stops after one
                // shot.
                t.cancelled = true;
            }
            auto fn = t.fn;  // the call may add timers and move the vector
            try {
                fn();
            } catch (...) {
                timers_[i].cancelled = true;
                if (on_error) on_error(timers_[i].owner, std::current_exception());
                break;
            }
        }
        // With period 0.1, due 0.1 and the clock at 1.05, eight calls bring due to 0.9; the next
        // is then set to 1.15, which gives up the old phase.
        if (!timers_[i].cancelled && timers_[i].period > 0 && time_.game + kTimeEpsilon >= timers_[i].due)
            timers_[i].due = time_.game + timers_[i].period;  // give up on a backlog past the cap
    }
    std::erase_if(timers_, [](const Timer& t) { return t.cancelled; });
}

}  // namespace korvalin
