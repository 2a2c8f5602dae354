#pragma once
// Watches a level's two end sensors: the level has ended once one of them has.
#include <vector>

#include "platform/core/handle.h"
#include "replay/replay.h"

namespace korvalin {
class LevelWinLose;
class World;
}  // namespace korvalin

namespace korvalin::replay {

class LevelEnd {
public:
    // Finds the sensors of the level loaded in `world`.
    explicit LevelEnd(World& world);
    bool ended() const;
    Result result() const;  // Unfinished until a sensor has ended the level
    int stars() const;      // the stars won; 0 unless won

private:
    std::vector<Ref<LevelWinLose>> sensors_;
    const LevelWinLose* ended_sensor() const;
};

}  // namespace korvalin::replay
