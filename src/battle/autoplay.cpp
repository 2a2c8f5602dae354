#include "battle/autoplay.h"

#include <fmt/format.h>

#include <cmath>

#include "battle/level_tuerme.h"
#include "battle/level_win_lose.h"
#include "battle/object_names.h"
#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "shell/scene_names.h"

namespace korvalin {

namespace {
float distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.y - b.y); }

constexpr float kFrame = 1.0f / 60.0f;
}  // namespace

std::string Autoplay::lowest_enemy_floor(const World& world) {
    const GameObject* tower = world.find(names::EnemyTower);
    if (!tower) return {};
    // The enemy floors are named from the bottom up.
    for (int n = 1; n <= names::EnemyFloors; ++n) {
        const std::string name = names::EnemyFloor(n);
        if (const GameObject* floor = tower->find_child(name); floor && floor->active_in_hierarchy() && !floor->destroy_pending())
            return name;
    }
    return {};
}

void Autoplay::Update() {
    Target = lowest_enemy_floor(world());
    if (Target.empty()) return;
    world().for_each([this](GameObject& o) {
        if (!o.active_in_hierarchy()) return;
        auto* slot = o.get<LevelTuerme>();
        if (!slot || slot->Waffe <= 0 || !slot->Tower) return;
        if (slot->ID < 0 || slot->ID >= static_cast<int>(aimed_at_.size())) return;
        std::optional<Vec3>& aimed = aimed_at_[static_cast<std::size_t>(slot->ID)];
        // A floor firing at a target where it aimed keeps at it; the slot
        // itself stops when its target falls or is renamed.
        const GameObject* target = slot->Target.get();
        std::optional<Vec3>& seen = seen_at_[static_cast<std::size_t>(slot->ID)];
        if (slot->Ja && target && aimed) {
            const Vec3 now = target->position();
            const bool moved = distance(now, *aimed) >= kMovedTarget;
            // Re-aim once the target has come to rest, not on its way down.
            const bool resting = seen && distance(now, *seen) < kResting;
            seen = now;
            if (!moved || !resting) return;
        }
        if (!slot->Auswahl) return;  // settling after a shift: it takes no target yet
        slot->Auswaehlen();
        slot->GegnerTurm(Target);
        if (slot->Ja && slot->Target) aimed = slot->Target->position();
        else aimed.reset();
    });
}

void count_tutorial_done(Engine& engine) {
    if (engine.has_store()) engine.store().WriteBool(keys::Tutorial, true);
}

LevelOutcome play_level(Engine& engine, int number, double limit) {
    engine.set_time_scale(1);
    count_tutorial_done(engine);
    engine.scenes().load_now(scenes::Level(number));
    GameObject& driver = engine.create_object("Autoplay");
    engine.add_component<Autoplay>(driver);

    const double start = engine.time().game;
    LevelOutcome outcome;
    while (engine.time().game - start < limit) {
        engine.frame(kFrame);
        engine.world().for_each([&outcome](GameObject& o) {
            const auto* sensor = o.get<LevelWinLose>();
            if (!sensor || !sensor->ended() || outcome.ended) return;
            outcome.ended = true;
            outcome.won = sensor->Gegner;
            outcome.stars = sensor->Gegner ? sensor->SternInt : 0;
        });
        if (outcome.ended) break;
    }
    outcome.seconds = engine.time().game - start;
    return outcome;
}

std::string describe(const LevelOutcome& outcome) {
    const char* result = !outcome.ended ? "unfinished" : outcome.won ? "won" : "lost";
    return fmt::format("{}, {} {}, {:.1f} s", result, outcome.stars, outcome.stars == 1 ? "star" : "stars", outcome.seconds);
}

}  // namespace korvalin
