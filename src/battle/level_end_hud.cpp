/*
 * Polls the end panels every frame until one shows, then switches the HUD parts off once.
 */
#include "battle/level_end_hud.h"

namespace korvalin {

void LevelEndHud::Update() {
    if (ended_) return;
    // A panel that is itself active under an inactive parent does not count yet.
    for (const ObjectRef& panel : Panels)
        if (const GameObject* p = panel.get(); p && p->active_in_hierarchy()) ended_ = true;
    if (!ended_) return;
    for (const ObjectRef& part : Hud)
        if (GameObject* o = part.get()) o->set_active(false);
}

}  // namespace korvalin
