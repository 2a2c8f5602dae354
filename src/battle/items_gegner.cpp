#include "battle/items_gegner.h"

#include <fmt/format.h>

#include <algorithm>

#include "battle/enemy_item_targets.h"
#include "battle/object_names.h"
#include "battle/schiessen_gegner.h"
#include "platform/core/engine.h"
#include "progress/saved_tower.h"

namespace korvalin {

void ItemsGegner::Start() {
    time_ = time;
    if (Towers < 0 || Towers > kMaxFloors) {
        log().warning(fmt::format("ItemsGegner: Towers {} is outside 0 to {}; using {}", Towers, kMaxFloors,
                                  std::clamp(Towers, 0, kMaxFloors)));
        Towers = std::clamp(Towers, 0, kMaxFloors);
    }
    start_routine(Auswaehlen());
    // Absent, the count keeps the last level's; the player's slots report a value out of range.
    int& count = enemy_item_targets(engine()).Tuerme;
    if (engine().has_store()) count = SavedTower(store()).floors().or_keep(count);
}

// --- the item loop ---

Routine ItemsGegner::Auswaehlen() {
    while (Ja) {
        // No item at the very start: every use comes after a wait.
        time = time_ + static_cast<float>(random().range(0, kExtraDelays));
        co_await wait(time);
        // A level without a repertoire never uses an item.
        if (Items < 1) continue;
        use(random().range(1, Items + 1));
    }
}

void ItemsGegner::use(int item) {
    // Own floors are drawn from those standing, the player's from "Tower 1"
    // to "Tower " + Tuerme: a complete tower's top floor is never a target.
    auto own_floor = [this] { return names::EnemyFloor(random().range(1, Towers + 1)); };
    auto player_floor = [this] {
        return names::PlayerFloor(random().range(1, enemy_item_targets(engine()).Tuerme + 1));
    };
    switch (item) {
        case kHeal: HealObj = put_on_floor(Heal, own_floor(), kOwnFloorDepth, true); break;
        case kShield: ShieldObj = put_on_floor(Shield, own_floor(), kOwnFloorDepth, true); break;
        case kFreeze: FreezeObj = put_on_floor(Freeze, player_floor(), kPlayerFloorDepth, true); break;
        case kFire: FireObj = put_on_floor(Fire, player_floor(), kPlayerFloorDepth, true); break;
        case kPoison: PoisonObj = put_on_floor(Poison, player_floor(), kPlayerFloorDepth, true); break;
        case kLightning: put_on_floor(Lightning, player_floor(), kPlayerFloorDepth, false); break;
        case kTornado: instantiate(Tornado, kFieldCentre, 0); break;
        case kMeteorit: instantiate(Meteorit, kFieldCentre, 0); break;
        default: break;  // beyond the eight items: nothing this cycle
    }
}

ObjectRef ItemsGegner::put_on_floor(const TemplateRef& what, const std::string& name, float depth, bool attached) {
    Tower = world().find(name);
    GameObject* floor = Tower.get();
    // A floor that has fallen (or was never built) wastes the cycle.
    if (!floor || !what) return {};
    const Vec3 at = floor->position();
    return instantiate(what, {at.x, at.y, depth}, 0, attached ? floor : nullptr);
}

// --- the floor bookkeeping ---

std::array<std::string, ItemsGegner::kMaxFloors> ItemsGegner::enemy_floor_names() {
    std::array<std::string, kMaxFloors> out;
    for (int k = 1; k <= kMaxFloors; ++k) out[static_cast<std::size_t>(k - 1)] = names::EnemyFloor(k);
    return out;
}

// A floor is missing when no active object has its name. The one found last
// answers while it still has the name and is active; only then is it looked up.
bool ItemsGegner::missing(int floor) const {
    const auto i = static_cast<std::size_t>(floor - 1);
    const GameObject* seen = floors_seen_[i].get();
    if (seen && seen->active_in_hierarchy() && seen->name() == floor_names_[i]) return false;
    GameObject* found = world().find(floor_names_[i]);
    floors_seen_[i] = found ? found->ref() : ObjectRef{};
    return found == nullptr;
}

void ItemsGegner::Update() {
    if (missing(1)) {
        GegnerTurm1();
        if (Towers == 1) {
            Towers = 0;
            // The last floor has fallen: no more items.
            Ja = false;
            destroy(object());
            return;
        }
    }
    if (missing(2) && Towers >= 1) {
        GegnerTurm2();
        if (Towers == 2) Towers = 1;
    }
    if (missing(3) && Towers >= 2) {
        GegnerTurm3();
        if (Towers == 3) Towers = 2;
    }
    if (missing(4) && Towers >= 3) {
        GegnerTurm4();
        if (Towers == 4) Towers = 3;
    }
    if (missing(5) && Towers == 5) Towers = 4;
}

void ItemsGegner::move_names_down(int from) {
    for (int k = from; k < kMaxFloors; ++k) {
        GameObject* floor = world().find(names::EnemyFloor(k + 1));
        if (!floor) continue;
        floor->set_name(names::EnemyFloor(k));
        // Its gunner's target draw is redone for the floor's new place.
        if (GameObject* weapon = floor->find_child(names::Weapon))
            if (auto* gunner = weapon->get<SchießenGegner>()) gunner->Check();
    }
}

void ItemsGegner::GegnerTurm1() {
    move_names_down(1);
    place_bottom_weapon();
}
void ItemsGegner::GegnerTurm2() { move_names_down(2); }
void ItemsGegner::GegnerTurm3() { move_names_down(3); }
void ItemsGegner::GegnerTurm4() { move_names_down(4); }

void ItemsGegner::place_bottom_weapon() {
    GameObject* bottom = world().find(names::EnemyFloor(1));
    if (!bottom) return;
    GameObject* weapon = bottom->find_child(names::Weapon);
    if (!weapon) return;
    Waffe0 = weapon;
    weapon->local().position = bottom->find_child(names::MaterialChild) ? WaffeOrt : WaffeOrtOhneTag;
}

}  // namespace korvalin
