/*
 * Turns a press of the back key into a press of the first usable button in the list.
 */
#include "shell/back_key.h"

#include "platform/core/engine.h"
#include "platform/media/animator.h"
#include "platform/media/controls.h"

namespace korvalin {

void BackKey::Update() {
    if (!engine().services().input.back_pressed()) return;
    for (const ObjectRef& ref : Knoepfe) {
        GameObject* o = ref.get();
        if (!o || !o->active_in_hierarchy() || hidden_by_animator_in_hierarchy(*o)) continue;
        auto* button = o->get<Button>();
        if (!button || !button->interactable) continue;
        button->Press();
        // Stopping here keeps one key press from closing a panel and also pressing a button listed
        // after it.
        return;
    }
}

}  // namespace korvalin
