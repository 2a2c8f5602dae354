#include "shop/seiten.h"

#include <array>

namespace korvalin {

void Seiten::show(const ObjectRef& page) {
    // Hide first and show last, so a page named twice stays shown.
    for (const ObjectRef* other : std::array{&WeaponSeite, &ItemSeite, &TowerSeite, &CharacterSeite})
        if (GameObject* o = other->get(); o && *other != page) o->set_active(false);
    if (GameObject* o = page.get()) o->set_active(true);
    if (Uebergang) Uebergang->Play();
}

}  // namespace korvalin
