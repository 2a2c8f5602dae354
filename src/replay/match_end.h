#pragma once
// Watches the match scene's end: the match is over once its MatchMultiplayer says so.
#include "platform/core/handle.h"
#include "replay/replay.h"

namespace korvalin {
class MatchMultiplayer;
class World;
}  // namespace korvalin

namespace korvalin::replay {

class MatchEnd {
public:
    // Finds the match of the scene loaded in `world` (none: never over).
    explicit MatchEnd(World& world);
    bool ended() const;
    Result result() const;  // Unfinished until the match is over

private:
    Ref<MatchMultiplayer> match_;
};

}  // namespace korvalin::replay
