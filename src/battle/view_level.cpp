/*
 * Reads the stored level once at scene start and places the map; level 3 gives y 3351.281.
 */
#include "battle/view_level.h"

#include "platform/store/save_store.h"
#include "progress/keys.h"
#include "progress/store_idioms.h"

namespace korvalin {

void ViewLevel::Start() {
    read_into(store(), keys::Level, Level);
    if (Level >= kFirstMoved) object().local().position.y = height_for(Level);
}

}  // namespace korvalin
