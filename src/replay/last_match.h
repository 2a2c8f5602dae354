#pragma once
// The last match this game recorded, kept for as long as the game runs:
// what a "Watch again" on the match's end panel plays.
#include "platform/core/services.h"
#include "replay/replay.h"

namespace korvalin::replay {

// Null until a match has been recorded.
const Replay* last_match_replay(Services& services);
void keep_last_match(Services& services, const Replay& replay);

}  // namespace korvalin::replay
