/*
 * Gathers the level's sensors once, at construction, and answers each later question from the
 * first one found to have ended. Sensors added to the world afterwards are not seen.
 */
#include "replay/level_end.h"

#include "battle/level_win_lose.h"
#include "platform/core/world.h"

namespace korvalin::replay {

LevelEnd::LevelEnd(World& world) {
    world.for_each([this](GameObject& o) {
        if (auto* sensor = o.get<LevelWinLose>()) sensors_.emplace_back(o.ref(), sensor);
    });
}

const LevelWinLose* LevelEnd::ended_sensor() const {
    // A reference that no longer resolves is passed over.
    for (const auto& ref : sensors_)
        if (const LevelWinLose* sensor = ref.get(); sensor && sensor->ended()) return sensor;
    return nullptr;
}

bool LevelEnd::ended() const { return ended_sensor() != nullptr; }

Result LevelEnd::result() const {
    const LevelWinLose* sensor = ended_sensor();
    if (!sensor) return Result::Unfinished;
    // Gegner on the ended sensor means a win, and stars() counts stars on the same condition.
    return sensor->Gegner ? Result::Won : Result::Lost;
}

int LevelEnd::stars() const {
    const LevelWinLose* sensor = ended_sensor();
    return sensor && sensor->Gegner ? sensor->SternInt : 0;
}

}  // namespace korvalin::replay
