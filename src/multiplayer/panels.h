#pragma once
// Showing and hiding the panels a multiplayer screen switches between.
#include "platform/core/game_object.h"

namespace korvalin {

inline void set_shown(const ObjectRef& panel, bool shown) {
    if (GameObject* o = panel.get()) o->set_active(shown);
}

}  // namespace korvalin
