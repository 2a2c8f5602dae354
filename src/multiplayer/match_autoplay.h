#pragma once
// Plays the player's side of a two-player match: in the lobby it types the
// room's name into the join field and presses Join (join or create), and in
// the match every own floor with a weapon is selected and aimed at the
// opponent's lowest standing floor, again and again, so the tower fires until
// one side's top piece falls. It lives across the change from the lobby to
// the match. Used by `korvalin --headless --autoplay --room NAME`, the
// browser game's `?autoplay&room=NAME`, and their test.
#include <string>

#include "platform/core/component.h"

namespace korvalin {

class MatchMultiplayer;

class MatchAutoplay : public Component {
public:
    static constexpr std::string_view kTypeName = "MatchAutoplay";
    // Frames between two rounds of aiming: often enough that a floor whose
    // target fell soon fires again, seldom enough to cost nothing.
    static constexpr int kAimEveryFrames = 15;

    std::string Room;  // the room to join, or to create when nobody holds it

    void Awake() override;
    void Update() override;

    // The match scene's result, once the match is over (null before).
    const MatchMultiplayer* finished_match() const;

private:
    void join_from_lobby();
    void aim();

    bool asked_ = false;
    int frames_ = 0;
};

}  // namespace korvalin
