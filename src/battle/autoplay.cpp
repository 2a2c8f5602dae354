#include "battle/autoplay.h"

#include <fmt/format.h>

#include <cmath>

#include "battle/health.h"
#include "battle/items_level.h"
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
// The player's floor with the smallest share of its hit points, or none.
GameObject* weakest_own_floor(const World& world) {
    GameObject* weakest = nullptr;
    float share = 2;
    world.for_each([&](GameObject& o) {
        const auto* h = o.get<Health>();
        if (!h || h->Gegner || !o.active_in_hierarchy() || o.destroy_pending() || h->Leben_ <= 0) return;
        if (h->Leben / h->Leben_ < share) {
            share = h->Leben / h->Leben_;
            weakest = &o;
        }
    });
    return weakest;
}

constexpr float kHealBelow = 0.7f;  // heal a floor once it is down to this share

// Uses the item bar whenever it is open: a heal for a hurt floor first, then
// any attack on the lowest enemy floor, then a shield on the weakest floor.
void use_items(World& world, const std::string& enemy_floor) {
    itemsLevel* bar = nullptr;
    world.for_each([&bar](GameObject& o) {
        if (auto* found = o.get<itemsLevel>(); found && o.active_in_hierarchy()) bar = found;
    });
    if (!bar || !bar->open()) return;
    GameObject* weakest = weakest_own_floor(world);
    const Health* hurt = weakest ? weakest->get<Health>() : nullptr;
    const bool needs_heal = hurt && hurt->Leben < hurt->Leben_ * kHealBelow;
    int heal = 0, attack = 0, shield = 0;
    for (int slot = itemsLevel::kSlots; slot >= 1; --slot) {
        switch (bar->item_in_slot(slot)) {
            case itemsLevel::kHeal: heal = slot; break;
            case itemsLevel::kShield: shield = slot; break;
            case itemsLevel::kFreeze: case itemsLevel::kFire: case itemsLevel::kPoison: case itemsLevel::kTornado:
            case itemsLevel::kLightning: case itemsLevel::kKomet: case itemsLevel::kGeschenk: attack = slot; break;
            default: break;
        }
    }
    auto tap = [bar](int slot) {
        if (slot == 1) bar->Item1();
        else if (slot == 2) bar->Item2();
        else if (slot == 3) bar->Item3();
        else bar->Item4();
    };
    if (heal && needs_heal) {
        tap(heal);
        bar->MeinTurmAuswaehlen(weakest->name());
    } else if (attack) {
        tap(attack);
        bar->GegnerTurmAuswaehlen(enemy_floor);  // Tornado and Komet need no floor
    } else if (shield && weakest) {
        tap(shield);
        bar->MeinTurmAuswaehlen(weakest->name());
    }
}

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
    use_items(world(), Target);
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
