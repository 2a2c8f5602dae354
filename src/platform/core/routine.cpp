#include "platform/core/routine.h"

#include <algorithm>

namespace korvalin {

void WaitAwaiter::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    const GameTime& t = p.scheduler->time();
    p.clock = clock;
    p.suspended_frame = t.frame;
    p.wake_at = (clock == WaitClock::Real ? t.real : t.game) + seconds;
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e->handle) e->handle.destroy();
}

RoutineHandle RoutineScheduler::start(Component* owner, Routine routine) {
    auto entry = std::make_unique<Entry>();
    entry->id = next_id_++;
    entry->owner = owner;
    entry->handle = routine.release();
    entry->handle.promise().scheduler = this;
    Entry& e = *entry;
    entries_.push_back(std::move(entry));
    resume(e);
    const std::uint64_t id = e.id;
    const bool alive = !e.stopped && !e.handle.done();
    collect();  // may free `e` when the routine ended without waiting
    return RoutineHandle{alive ? id : 0};
}

void RoutineScheduler::stop(RoutineHandle handle) {
    if (!handle) return;
    for (auto& e : entries_)
        if (e->id == handle.id) e->stopped = true;
    collect();
}

void RoutineScheduler::stop_all(const Component* owner) {
    for (auto& e : entries_)
        if (e->owner == owner) e->stopped = true;
    collect();
}

bool RoutineScheduler::running(RoutineHandle handle) const {
    if (!handle) return false;
    for (const auto& e : entries_)
        if (e->id == handle.id) return !e->stopped && e->handle && !e->handle.done();
    return false;
}

std::size_t RoutineScheduler::count() const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) {
        return !e->stopped && e->handle && !e->handle.done();
    }));
}

bool RoutineScheduler::due(const Entry& e) const {
    const auto& p = e.handle.promise();
    if (time_.frame <= p.suspended_frame) return false;  // never resumed in the frame it waited
    switch (p.clock) {
        case WaitClock::Frame: return true;
        case WaitClock::Game: return time_.game + kTimeEpsilon >= p.wake_at;
        case WaitClock::Real: return time_.real + kTimeEpsilon >= p.wake_at;
    }
    return false;
}

void RoutineScheduler::resume(Entry& e) {
    if (e.stopped || !e.handle || e.handle.done()) return;
    ++depth_;
    e.running = true;
    e.handle.resume();
    e.running = false;
    --depth_;
    if (e.handle.promise().error && on_error) {
        auto error = e.handle.promise().error;
        e.handle.promise().error = nullptr;
        e.stopped = true;
        on_error(e.owner, error);
    }
}

void RoutineScheduler::resume_due() {
    // Routines started during this pass wait for the next frame: only the
    // entries present now are looked at.
    std::vector<Entry*> snapshot;
    snapshot.reserve(entries_.size());
    for (auto& e : entries_)
        if (!e->stopped && e->handle && !e->handle.done() && due(*e)) snapshot.push_back(e.get());
    for (Entry* e : snapshot) resume(*e);
    collect();
}

void RoutineScheduler::collect() {
    if (depth_ > 0) return;  // a routine is on the stack: free frames later
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) {
        if (e->running) return false;
        if (e->stopped || !e->handle || e->handle.done()) {
            if (e->handle) e->handle.destroy();
            return true;
        }
        return false;
    });
}

}  // namespace korvalin
