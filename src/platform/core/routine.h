#pragma once
// Timed routines as C++20 coroutines:
//
//     Routine Health::FireRoutine() {
//         while (Firebool) { ...; co_await wait(2); }
//     }
//     co = start_routine(FireRoutine());
//
// A routine runs at once until its first wait. It belongs to the component
// that started it and ends with it, or when its object is deactivated.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/game_time.h"
#include "platform/core/portable.h"

namespace korvalin {

class Component;
class RoutineScheduler;

enum class WaitClock { Game, Real, Frame };

class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        WaitClock clock = WaitClock::Frame;
        double wake_at = 0;
        std::uint64_t suspended_frame = 0;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(portable::coroutine_handle<promise_type>::from_promise(*this)); }
        portable::suspend_always initial_suspend() noexcept { return {}; }
        portable::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = portable::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// A stop handle for a running routine; stays safe to use after the routine ended.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

struct WaitAwaiter {
    WaitClock clock;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Waits `seconds` of game time (stopped by time scale 0).
inline WaitAwaiter wait(double seconds) { return {WaitClock::Game, seconds}; }
// Waits `seconds` of real time (goes on under time scale 0).
inline WaitAwaiter wait_real(double seconds) { return {WaitClock::Real, seconds}; }
// Waits until the next frame.
inline WaitAwaiter next_frame() { return {WaitClock::Frame, 0}; }

class RoutineScheduler {
public:
    explicit RoutineScheduler(const GameTime& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Takes the routine over and runs it until its first wait.
    RoutineHandle start(Component* owner, Routine routine);
    // Stops one routine; a stale or empty handle does nothing.
    void stop(RoutineHandle handle);
    void stop_all(const Component* owner);
    bool running(RoutineHandle handle) const;

    // Resumes every routine whose wait is over (the routine phase of a frame).
    void resume_due();

    const GameTime& time() const { return time_; }
    std::size_t count() const;

    // Called by the owner of errors (the engine's log) when a routine threw; the routine has ended.
    std::function<void(Component* owner, std::exception_ptr)> on_error;

private:
    struct Entry {
        std::uint64_t id;
        Component* owner;
        Routine::Handle handle;
        bool stopped = false;
    };
    const GameTime& time_;
    std::vector<std::unique_ptr<Entry>> entries_;  // by id, which rises: a handle is found by halving
    std::uint64_t next_id_ = 1;
    int depth_ = 0;            // nesting of resume calls; frames are freed only at depth 0
    bool ended_ = false;       // some entry has stopped or finished since the last collect
    std::vector<Entry*> due_;  // reused by resume_due

    Entry* find(std::uint64_t id) const;
    void end(Entry& entry);
    void resume(Entry& entry);
    bool due(const Entry& entry) const;
    void collect();
};

}  // namespace korvalin
