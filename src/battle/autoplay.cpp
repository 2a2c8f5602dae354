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
constexpr float kHealBelow = 0.7f;  // heal a floor once it is down to this share

template <class T>
Ref<T> ref_to(GameObject& o, T& component) {
    return Ref<T>(o.ref(), &component);
}
}  // namespace

std::string Autoplay::lowest_enemy_floor(const World& world) {
    const GameObject* tower = world.find(names::EnemyTower);
    if (!tower) return {};
    // The enemy floors are named from the bottom up.
    for (int n = 1; n <= names::EnemyFloors; ++n) {
        const std::string name = names::EnemyFloor(n);
        if (const GameObject* floor = tower->find_child(name);
            floor && floor->active_in_hierarchy() && !floor->destroy_pending())
            return name;
    }
    return {};
}

void Autoplay::gather() {
    gathered_ = true;
    world().for_each([this](GameObject& o) {
        if (auto* slot = o.get<LevelTuerme>()) slots_.push_back(ref_to(o, *slot));
        if (auto* bar = o.get<itemsLevel>()) bars_.push_back(ref_to(o, *bar));
        if (auto* h = o.get<Health>(); h && !h->Gegner) own_floors_.push_back(ref_to(o, *h));
    });
    // A scene without slots yet is looked at again next frame.
    if (slots_.empty()) gathered_ = false;
}

// The last active item bar of the scene, if it is open.
itemsLevel* Autoplay::open_bar() const {
    itemsLevel* bar = nullptr;
    for (const auto& b : bars_)
        if (b && b.object()->active_in_hierarchy()) bar = b.get();
    return bar && bar->open() ? bar : nullptr;
}

// The player's floor with the smallest share of its hit points, or none.
GameObject* Autoplay::weakest_own_floor() const {
    GameObject* weakest = nullptr;
    float share = 2;
    for (const auto& ref : own_floors_) {
        const Health* h = ref.get();
        GameObject* o = ref.object().get();
        if (!h || !o->active_in_hierarchy() || o->destroy_pending() || h->Leben_ <= 0) continue;
        if (h->Leben / h->Leben_ < share) {
            share = h->Leben / h->Leben_;
            weakest = o;
        }
    }
    return weakest;
}

// Uses the item bar whenever it is open: a heal for a hurt floor first, then
// any attack on the lowest enemy floor, then a shield on the weakest floor.
void Autoplay::use_items(const std::string& enemy_floor) {
    itemsLevel* bar = open_bar();
    if (!bar) return;
    GameObject* weakest = weakest_own_floor();
    const Health* hurt = weakest ? weakest->get<Health>() : nullptr;
    const bool needs_heal = hurt && hurt->Leben < hurt->Leben_ * kHealBelow;
    // Several attack items are used in turn: the first after the one used
    // last, else the first.
    int heal = 0, attack = 0, next_attack = 0, shield = 0;
    for (int slot = itemsLevel::kSlots; slot >= 1; --slot) {
        switch (bar->item_in_slot(slot)) {
            case itemsLevel::kHeal: heal = slot; break;
            case itemsLevel::kShield: shield = slot; break;
            case itemsLevel::kFreeze:
            case itemsLevel::kFire:
            case itemsLevel::kPoison:
            case itemsLevel::kTornado:
            case itemsLevel::kLightning:
            case itemsLevel::kKomet:
            case itemsLevel::kGeschenk:
                attack = slot;
                if (slot > last_attack_) next_attack = slot;
                break;
            default: break;
        }
    }
    if (next_attack) attack = next_attack;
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
        last_attack_ = attack;
        tap(attack);
        bar->GegnerTurmAuswaehlen(enemy_floor);  // Tornado and Komet need no floor
    } else if (shield && weakest) {
        tap(shield);
        bar->MeinTurmAuswaehlen(weakest->name());
    }
}

void Autoplay::Update() {
    if (!gathered_) gather();
    Target = lowest_enemy_floor(world());
    if (Target.empty()) return;
    use_items(Target);
    for (const auto& ref : slots_) {
        LevelTuerme* slot = ref.get();
        if (!slot || !ref.object()->active_in_hierarchy()) continue;
        if (slot->Waffe <= 0 || !slot->Tower) continue;
        if (slot->ID < 0 || slot->ID >= static_cast<int>(aimed_at_.size())) continue;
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
            if (!moved || !resting) continue;
        }
        if (!slot->Auswahl) continue;  // settling after a shift: it takes no target yet
        slot->Auswaehlen();
        slot->GegnerTurm(Target);
        if (slot->Ja && slot->Target) aimed = slot->Target->position();
        else aimed.reset();
    }
}

void count_tutorial_done(Engine& engine) {
    if (engine.has_store()) engine.store().WriteBool(keys::Tutorial, true);
}

LevelOutcome play_level(Engine& engine, int number, double limit) {
    engine.set_time_scale(1);
    count_tutorial_done(engine);
    engine.scenes().load_now(scenes::Level(number));
    GameObject& driver = engine.create_object(std::string(names::AutoplayDriver));
    engine.add_component<Autoplay>(driver);

    // The two end sensors are part of the level scene: find them once.
    std::vector<Ref<LevelWinLose>> sensors;
    engine.world().for_each([&sensors](GameObject& o) {
        if (auto* sensor = o.get<LevelWinLose>()) sensors.emplace_back(o.ref(), sensor);
    });
    const double start = engine.time().game;
    LevelOutcome outcome;
    while (engine.time().game - start < limit) {
        engine.frame(kFrame);
        for (const auto& ref : sensors) {
            const LevelWinLose* sensor = ref.get();
            if (!sensor || !sensor->ended() || outcome.ended) continue;
            outcome.ended = true;
            outcome.won = sensor->Gegner;
            outcome.stars = sensor->Gegner ? sensor->SternInt : 0;
        }
        if (outcome.ended) break;
    }
    outcome.seconds = engine.time().game - start;
    return outcome;
}

std::string describe(const LevelOutcome& outcome) {
    const char* result = !outcome.ended ? "unfinished" : outcome.won ? "won" : "lost";
    return fmt::format("{}, {} {}, {:.1f} s", result, outcome.stars, outcome.stars == 1 ? "star" : "stars",
                       outcome.seconds);
}

}  // namespace korvalin
