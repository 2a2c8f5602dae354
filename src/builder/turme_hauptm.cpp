#include "builder/turme_hauptm.h"

#include <fmt/format.h>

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
    if (TurmUpgrade >= static_cast<int>(Turm.size()) || !Turm[static_cast<std::size_t>(TurmUpgrade)]) return;
    const ObjectRef floor = instantiate(Turm[static_cast<std::size_t>(TurmUpgrade)], at, 0,
                                        Szene1 ? &object() : nullptr);
    if (Waffe < 1 || Waffe > static_cast<int>(Waffen.size()) || !Waffen[static_cast<std::size_t>(Waffe - 1)]) return;
    const bool has_place = ID < static_cast<int>(WaffeTrans.size()) && WaffeTrans[static_cast<std::size_t>(ID)];
    const Vec3 p = has_place ? WaffeTrans[static_cast<std::size_t>(ID)]->position() : at;
    // Each floor's weapon is drawn one step nearer than the one below it.
    instantiate(Waffen[static_cast<std::size_t>(Waffe - 1)], {p.x, p.y, at.z - static_cast<float>(ID + 1)}, 0,
                Szene1 ? floor.get() : nullptr);
}

}  // namespace korvalin
