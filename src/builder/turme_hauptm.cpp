#include "builder/turme_hauptm.h"

#include <fmt/format.h>

#include "builder/fit_stored.h"
#include "builder/weapon_kinds.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"

namespace korvalin {

namespace {

constexpr int kMaterials = 8;
constexpr int kMaxEtagen = 4;

}  // namespace

void TurmeHauptm::Start() {
    const SaveStore& s = store();
    read_into(s, keys::Waffe(ID), Waffe);
    read_into(s, keys::Upgrade(ID), TurmUpgrade);
    read_into(s, keys::Etagen, Tuerme);
    const std::string owner = fmt::format("display tower floor {}", ID);
    Waffe = fit_stored(log(), owner, keys::Waffe(ID), Waffe, 0, weapons::kKinds);
    TurmUpgrade = fit_stored(log(), owner, keys::Upgrade(ID), TurmUpgrade, 0, kMaterials - 1);
    // Every floor reads the same key; the ground floor alone reports it.
    Tuerme = fit_stored(log(), owner, keys::Etagen, Tuerme, 0, kMaxEtagen, ID == 0);

    // The ground floor shows weapon kind 1 before the builder was ever opened.
    if (ID == 0 && Waffe == 0) Waffe = 1;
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
