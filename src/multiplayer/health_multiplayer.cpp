#include "multiplayer/health_multiplayer.h"

#include "battle/object_names.h"
#include "battle/tags.h"
#include "multiplayer/tower_sync.h"
#include "platform/core/world.h"
#include "platform/store/save_store.h"
#include "progress/item_upgrades.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"
#include "progress/tower.h"

namespace korvalin {

namespace {

using Row = Health::ProjectileRow;
using Gate = Health::Gate;
using Effect = Health::Effect;

// The opponent's projectiles ("GBullet1".."GBullet8") on a floor of the own tower.
constexpr Health::ProjectileRows kOwnFloorRows{{
    Row{1.75f, Gate::Fire, 7, Effect::SmallFire, 3},
    Row{2, Gate::Lightning, 6, Effect::LightningFlash, 2.5f},
    Row{3, Gate::Fire, 2, Effect::SmallFire, 3},
    Row{3, Gate::Fire, 1, Effect::SmallFire, 3},
    Row{3.5f, Gate::Always, 15, Effect::Frozen, 0},
    Row{3.75f, Gate::Always, 10, Effect::PoisonCloud, 0},
    Row{4, Gate::Lightning, 5, Effect::LightningFlash, 4},
    Row{4, Gate::Always, 15, Effect::Frozen, 0},
}};

// The own projectiles ("Bullet1".."Bullet8") on a floor of the opponent's tower.
constexpr Health::ProjectileRows kOpponentFloorRows{{
    Row{2, Gate::Fire, 7, Effect::SmallFire, 1.75f},
    Row{2, Gate::Lightning, 5, Effect::LightningFlash, 2},
    Row{3, Gate::Fire, 2, Effect::SmallFire, 3},
    Row{3, Gate::Fire, 1, Effect::SmallFire, 3},
    Row{3.5f, Gate::Always, 15, Effect::Frozen, 0},
    Row{3.75f, Gate::Always, 10, Effect::PoisonCloud, 0},
    Row{4, Gate::Lightning, 6, Effect::LightningFlash, 4},
    Row{4, Gate::Always, 15, Effect::Frozen, 0},
}};

constexpr int kTowerFloors = tower::kFloorPlaces;

}  // namespace

void HealthMultiplayer::derive_modifiers() {
    if (!Gegner) {
        derive_player_modifiers();
        return;
    }
    // The opponent's floors: the own item upgrades of tornado and lightning; the heal stays as set.
    const SaveStore& saves = store();
    TornadoDamage = tornado_damage(upgrade_level(saves, log(), keys::ItemUpgrade("7"), TornadoDamage));
    LightningDamage = lightning_damage(upgrade_level(saves, log(), keys::ItemUpgrade("8"), LightningDamage));
}

bool HealthMultiplayer::reacts_to(std::string_view tag) const { return tag != tags::Komet && tag != tags::Geschenk; }

const Health::ProjectileRows& HealthMultiplayer::projectile_rows() const {
    return Gegner ? kOpponentFloorRows : kOwnFloorRows;
}

void HealthMultiplayer::on_falling() {
    int fallen = 0;
    for (int n = 1; n <= kTowerFloors; ++n)
        if (object().name() == names::PlayerFloor(n)) fallen = n;
    if (fallen == 0) return;
    // The other device takes the same floor out of its copy of this tower.
    if (!Gegner)
        world().for_each([&](GameObject& o) {
            if (auto* sync = o.get<TowerSync>()) sync->own_floor_lost(fallen);
        });
    // The floors above take the next lower name, so the tower's names stay gapless.
    for (int above = fallen + 1; above <= kTowerFloors; ++above)
        if (GameObject* floor = world().find(names::PlayerFloor(above))) floor->set_name(names::PlayerFloor(above - 1));
}

}  // namespace korvalin
