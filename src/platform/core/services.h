#pragma once
// The engine's services behind one interface: random numbers, the local
// clock, the log, quitting, opening a web address and the master volume.
// Tests and the scenario runner rig them (queued random draws, a set clock).
// The game's own services (videos, reminders, the room service) are kept in
// a registry the engine knows only as GameServices that run once a frame.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/game_time.h"
#include "platform/core/log.h"
#include "platform/core/math.h"

namespace korvalin {

// Uniform random draws from one seedable source. Integers include the lower
// bound and exclude the upper; reals include both bounds.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
    void seed(std::uint64_t seed) { engine_.seed(seed); }
    // A fresh seed drawn from this source (a replay starts its level on one).
    std::uint64_t draw_seed() { return engine_(); }

    int range(int min_inclusive, int max_exclusive);
    float range(float min_inclusive, float max_inclusive);

    // The next draws return these values in order (tests and the scenario runner).
    void queue(double value) { queued_.push_back(value); }
    void clear_queue() { queued_.clear(); }
    std::size_t queued() const { return queued_.size(); }
    // Prints each draw with its bounds and result to the log.
    void set_trace(Log* log) { trace_ = log; }
    // Set when a queued value did not fit the bounds of the draw that took it.
    std::optional<std::string> take_error();

private:
    std::mt19937_64 engine_;
    std::deque<double> queued_;
    Log* trace_ = nullptr;
    std::optional<std::string> error_;
};

struct LocalDateTime {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// `moment` moved by whole seconds, across days, months and years.
LocalDateTime plus_seconds(const LocalDateTime& moment, std::int64_t seconds);

// The device's local date and time. Once set, it runs on from the set moment
// with the engine's real time, so scripted days are reproducible.
class LocalClock {
public:
    explicit LocalClock(const GameTime& time) : time_(time) {}
    LocalDateTime now() const;
    void set(const LocalDateTime& moment);
    bool is_set() const { return set_at_.has_value(); }
    // How it is set (or that it follows the device), to be put back after a
    // while on another setting (a replay runs on its recorded clock).
    struct Setting {
        std::optional<std::int64_t> epoch;
        std::optional<double> at;
    };
    Setting setting() const { return {set_epoch_, set_at_}; }
    void restore(const Setting& setting) {
        set_epoch_ = setting.epoch;
        set_at_ = setting.at;
    }

private:
    const GameTime& time_;
    std::optional<std::int64_t> set_epoch_;  // seconds, as if the local zone were UTC
    std::optional<double> set_at_;           // engine real time when set
};

// What the game asks of the device shell.
class AppServices {
public:
    void quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

    // Opens a web address in the device's browser (the window layer installs the opener).
    void open_url(const std::string& url);
    void set_url_opener(std::function<void(const std::string&)> opener) { opener_ = std::move(opener); }
    const std::vector<std::string>& opened_urls() const { return opened_; }

    float master_volume() const { return master_volume_; }
    void set_master_volume(float v) { master_volume_ = v; }

private:
    bool quit_requested_ = false;
    float master_volume_ = 1;
    std::function<void(const std::string&)> opener_;
    std::vector<std::string> opened_;
};

// Device input that game code reads directly (controls get their taps from
// the window layer). A press made between frames counts for the next frame
// only, so nothing has to clear it.
class InputState {
public:
    explicit InputState(const GameTime& time) : time_(time) {}
    // The back key (Escape on a desktop, the system back button on a phone).
    void press_back() { back_frame_ = time_.frame + 1; }
    bool back_pressed() const { return back_frame_ == time_.frame && time_.frame != 0; }
    // Where the pointer was last seen, in the 1280 x 720 reference view
    // (origin at the centre, y up). The window layer keeps it up to date.
    void set_pointer(Vec2 reference_point) { pointer_ = reference_point; }
    Vec2 pointer() const { return pointer_; }

private:
    const GameTime& time_;
    std::uint64_t back_frame_ = 0;
    Vec2 pointer_;
};

// A service of the game's that lives as long as its engine and runs once a
// frame, after the scene's components.
class GameService {
public:
    virtual ~GameService() = default;
    virtual void tick(const GameTime& /*time*/) {}
};

// The game's services, one of each type, found by their type. They tick in
// the order they were added and are taken down in the reverse order.
class ServiceRegistry {
public:
    ServiceRegistry() = default;
    ~ServiceRegistry() { clear(); }
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;

    // Adds `service`, replacing (and destroying) one of the same type.
    template <class T>
    T& add(std::unique_ptr<T> service) {
        T& added = *service;
        remove<T>();
        entries_.push_back({std::type_index(typeid(T)), std::move(service)});
        return added;
    }
    template <class T>
    T* find() const {
        for (const auto& [type, service] : entries_)
            if (type == std::type_index(typeid(T))) return static_cast<T*>(service.get());
        return nullptr;
    }
    template <class T>
    void remove() {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->first == std::type_index(typeid(T))) {
                entries_.erase(it);
                return;
            }
    }
    std::size_t size() const { return entries_.size(); }
    void tick(const GameTime& time);
    void clear();

private:
    std::vector<std::pair<std::type_index, std::unique_ptr<GameService>>> entries_;
};

struct Services {
    explicit Services(const GameTime& time);
    ~Services();
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    Random random;
    LocalClock clock;
    Log log;
    AppServices app;
    InputState input;
    ServiceRegistry game;  // the game's own services; declared last, so they go first

    // Once per frame: the game's services run.
    void tick(const GameTime& time) { game.tick(time); }
};

}  // namespace korvalin
