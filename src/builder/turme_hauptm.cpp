#include "builder/turme_hauptm.h"

#include <fmt/format.h>

#include "platform/core/list_entry.h"
#include "progress/saved_tower.h"

namespace korvalin {

void TurmeHauptm::Start() {
    const SavedTower saved(store(), log(), fmt::format("display tower floor {}", ID));
    Waffe = saved.weapon(ID).or_keep(Waffe);
    TurmUpgrade = saved.material(ID).or_keep(TurmUpgrade);
    // Every floor reads the same key; the ground floor alone reports it.
    Tuerme = saved.floors(ID == 0).or_keep(Tuerme);

    // The ground floor shows its weapon before the builder was ever opened.
    Waffe = tower::carried_kind(ID, Waffe);
    if (Tuerme < ID) return;

    const Vec3 at = object().position();
    const TemplateRef* model = entry(Turm, TurmUpgrade);
    if (!model || !*model) return;
    const ObjectRef floor = instantiate(*model, at, 0, Szene1 ? &object() : nullptr);
    const TemplateRef* weapon = entry(Waffen, Waffe - 1);
    if (!weapon || !*weapon) return;
    const ObjectRef* place = entry(WaffeTrans, ID);
    const Vec3 p = place && *place ? (*place)->position() : at;
    // Each floor's weapon is drawn one step nearer than the one below it.
    instantiate(*weapon, {p.x, p.y, at.z - static_cast<float>(ID + 1)}, 0, Szene1 ? floor.get() : nullptr);
}

}  // namespace korvalin
