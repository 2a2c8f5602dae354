#pragma once
// Plays the player's side of a level: every floor with a weapon that is not
// shooting is selected and given the lowest standing enemy floor as target,
// so the tower works the enemy tower down from the bottom and retargets
// whenever a target falls. A weapon aims once, when it gets its target, so a
// target that has dropped down the enemy tower is given again to re-aim.
// Whenever the item bar is open it uses an item: a heal for a hurt floor,
// else an attack on the same enemy floor (several attack items in turn),
// else a shield.
// Used by the headless autoplay run and by tests.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"

namespace korvalin {

class Engine;
class Health;
class LevelTuerme;
class itemsLevel;

class Autoplay : public Component {
public:
    static constexpr std::string_view kTypeName = "Autoplay";

    static constexpr float kMovedTarget = 0.3f;  // world units a target may drop before the weapon re-aims
    static constexpr float kResting = 0.01f;     // less than this in a frame: the target has come to rest

    std::string Target;  // the enemy floor the tower fires at now

    void Update() override;

    // The lowest enemy floor still standing ("GegnerTurm1" first), or "".
    static std::string lowest_enemy_floor(const World& world);

private:
    // The level's slots, item bars and own floors, gathered once: they are
    // all built at the level's start, and scanning every object each frame
    // for them cost more than the rest of the frame.
    std::vector<Ref<LevelTuerme>> slots_;
    std::vector<Ref<itemsLevel>> bars_;
    std::vector<Ref<Health>> own_floors_;
    bool gathered_ = false;

    void gather();
    itemsLevel* open_bar() const;
    GameObject* weakest_own_floor() const;
    void use_items(const std::string& enemy_floor);

    int last_attack_ = 0;                          // the bar slot of the attack item used last
    std::array<std::optional<Vec3>, 6> aimed_at_;  // per slot: where its target stood when it aimed
    std::array<std::optional<Vec3>, 6> seen_at_;   // per slot: where its target stood last frame
};

struct LevelOutcome {
    bool ended = false;  // a top piece reached a sensor within the time allowed
    bool won = false;
    int stars = 0;
    double seconds = 0;  // game time from the level's start to its end
};

// The autoplay plays battles, not the guided tutorial of the first level: it
// stores the tutorial as finished before it loads a level.
void count_tutorial_done(Engine& engine);

// Loads level `number`, lets an Autoplay drive the player's tower and runs
// frames of 1/60 s until the level ends or `limit` seconds of game time pass.
LevelOutcome play_level(Engine& engine, int number, double limit);

// "won, 3 stars, 41.2 s" or "lost, 0 stars, 63.0 s".
std::string describe(const LevelOutcome& outcome);

}  // namespace korvalin
