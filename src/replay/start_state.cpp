/*
 * Takes down the engine's state at the start of a recording and sets an engine back to it.
 * keep_start fills the replay, drop_untaken_slots shortens its slot list by comparing it with the
 * world after play, and restore_start applies the result.
 */
#include "replay/start_state.h"

#include <exception>

#include "platform/physics/physics.h"
#include "replay/replay_file.h"
#include "replay/saved_values.h"

namespace korvalin::replay {

void keep_start(Engine& engine, Replay& replay) {
    replay.game_version = this_game_version();
    replay.seed = engine.random().draw_seed();
    // Seeding again with the drawn number puts the recorded play at the start of that seed's
    // sequence, just where restore_start puts the replay.
    engine.random().seed(replay.seed);
    replay.clock = engine.services().clock.now();
    const GameTime& time = engine.time();
    replay.game_time = time.game;
    replay.real_time = time.real;
    replay.start_frame = time.frame;
    replay.time_scale = time.scale;
    replay.physics_pending = engine.physics().pending_time();
    replay.ids = engine.world().id_allocation();
}

void drop_untaken_slots(Replay& replay, const World& world) {
    const World::IdAllocation now = world.id_allocation();
    auto& free = replay.ids.free;
    std::size_t untouched = 0;
    // Counts the common front of both lists: with {4, 7, 9} kept and {4, 7, 12} free now, two
    // match and only {9} stays.
    while (untouched < now.free.size() && untouched < free.size() && now.free[untouched] == free[untouched])
        ++untouched;
    free.erase(free.begin(), free.begin() + static_cast<std::ptrdiff_t>(untouched));
}

void restore_start(Engine& engine, const Replay& replay) {
    put_saved_values(engine.store(), replay.saved);
    engine.clear_scene();
    engine.physics().restart_if_empty();
    try {
        engine.world().restore_id_allocation(replay.ids);
    } catch (const std::exception& e) {
        // The store is already written and the scene cleared at this point; nothing is rolled
        // back.
        throw ReplayError(e.what());
    }
    engine.services().clock.set(replay.clock);
    GameTime& time = engine.time();
    time.game = replay.game_time;
    time.real = replay.real_time;
    time.frame = replay.start_frame;
    engine.set_time_scale(replay.time_scale);
    engine.physics().set_pending_time(replay.physics_pending);
    // Seeding comes last, so draws made during the steps above cannot shift the sequence.
    engine.random().seed(replay.seed);
}

}  // namespace korvalin::replay
