#pragma once
// What the screens of a level and of the match ask of replays: the end
// panels' "Watch again" and the controls shown while a replay plays. The replay library provides it
// (a game without one, as the browser game, shows neither).
#include "platform/core/services.h"

namespace korvalin {

class ReplayTheatre : public GameService {
public:
    // A replay of the level (or match) just played is kept and can be watched.
    virtual bool can_watch_again() const = 0;
    // Plays it in its own scene from the next frame on.
    virtual void watch_again() = 0;

    // A replay is playing, or has played to its end and still shows.
    virtual bool watching() const = 0;
    virtual bool over() const = 0;
    virtual bool paused() const = 0;
    virtual int speed() const = 0;  // recorded frames a frame: 1, 2 or 4
    virtual void set_paused(bool paused) = 0;
    virtual void set_speed(int speed) = 0;
    // Leaves the replay: to its end, so the level's own end panel shows, or
    // (a replay opened from a file) to the main menu.
    virtual void leave() = 0;
};

// The engine's replay theatre; none when the game has no replays.
inline ReplayTheatre* replay_theatre(Services& services) { return services.game.find<ReplayTheatre>(); }

}  // namespace korvalin
