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
    const bool alive = !e.stopped && !e.handle.done();
    if (!alive) end(e);  // ended without waiting: its frame goes now
    return RoutineHandle{alive ? e.id : 0};
}

RoutineScheduler::Entry* RoutineScheduler::find(std::uint64_t id) const {
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), id,
                                     [](const auto& e, std::uint64_t v) { return e->id < v; });
    return it != entries_.end() && (*it)->id == id ? it->get() : nullptr;
}

void RoutineScheduler::end(Entry& e) {
    e.stopped = true;
    ended_ = true;
    // With no routine on the stack the frame is freed now (its locals end
    // with the stop); the entry itself is dropped by the next collect.
    if (depth_ == 0 && e.handle) {
        e.handle.destroy();
        e.handle = {};
    }
}

void RoutineScheduler::stop(RoutineHandle handle) {
    if (!handle) return;
    if (Entry* e = find(handle.id)) end(*e);
}

void RoutineScheduler::stop_all(const Component* owner) {
    for (auto& e : entries_)
        if (e->owner == owner) end(*e);
}

bool RoutineScheduler::running(RoutineHandle handle) const {
    if (!handle) return false;
    const Entry* e = find(handle.id);
    return e && !e->stopped && e->handle && !e->handle.done();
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
    e.handle.resume();
    --depth_;
    if (e.handle.done()) ended_ = true;
    if (e.handle.promise().error && on_error) {
        auto error = e.handle.promise().error;
        e.handle.promise().error = nullptr;
        e.stopped = true;
        ended_ = true;
        on_error(e.owner, error);
    }
}

void RoutineScheduler::resume_due() {
    // Routines started during this pass wait for the next frame: only the
    // entries present now are looked at.
    due_.clear();
    for (auto& e : entries_)
        if (!e->stopped && e->handle && !e->handle.done() && due(*e)) due_.push_back(e.get());
    for (Entry* e : due_) resume(*e);
    collect();
}

// Once a frame: frees what ended while a routine was on the stack and drops
// the entries of every routine that has ended.
void RoutineScheduler::collect() {
    if (depth_ > 0 || !ended_) return;
    ended_ = false;
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) {
        if (e->stopped || !e->handle || e->handle.done()) {
            if (e->handle) e->handle.destroy();
            return true;
        }
        return false;
    });
}

}  // namespace korvalin
