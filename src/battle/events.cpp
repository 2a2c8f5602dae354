/*
 * Reads the month once at creation; outside the season the decorations stay as the scene built
 * them.
 */
#include "battle/events.h"

#include "platform/core/engine.h"

namespace korvalin {

void Events::Awake() {
    Month = engine().services().clock.now().month;
    if (!is_christmas_season(Month)) return;
    for (const ObjectRef& o : WeihnachtsObj)
        if (GameObject* g = o.get()) g->set_active(true);
}

}  // namespace korvalin
