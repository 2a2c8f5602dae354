#pragma once
// What a recording starts from, kept by the level's and the match's
// recorders alike, and put back by both players: the game's version, a seed
// drawn and started on, the clocks, the physics step carried over and the
// world's object slots.
#include "platform/core/engine.h"
#include "replay/replay.h"

namespace korvalin::replay {

// Draws the seed the recorded play starts on (and starts the engine's random
// sequence on it), and keeps it with the clocks, the physics step carried
// over and the world's object slots as they are now.
void keep_start(Engine& engine, Replay& replay);

// The free slots the play never reached (the bottom of the free list, still
// as it was) are left out: a replay hands out only those it took.
void drop_untaken_slots(Replay& replay, const World& world);

// Puts the engine where the recording began, before its scene loads: the
// saved values into the (scratch) store, a clear scene, Box2D's world afresh,
// the object slots, the clocks, the physics step carried over and the seed.
// Throws ReplayError for object slots the world cannot take.
void restore_start(Engine& engine, const Replay& replay);

}  // namespace korvalin::replay
