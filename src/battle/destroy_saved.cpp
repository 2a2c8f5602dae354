#include "battle/destroy_saved.h"

#include "battle/destroy_component_gegner.h"
#include "platform/core/engine.h"
#include "platform/store/save_store.h"
#include "progress/item_upgrades.h"

namespace korvalin {

void DestroySaved::Awake() {
    time = 0;
    // A key stored with another type counts as missing: its value is no lifetime.
    // The key holds an upgrade level, so a stored value beyond 0 to 1 is clamped.
    if (!ID.empty() && engine().has_store() && store().TypeOf(ID) == StoredType::Float)
        time = upgrade_level(store(), log(), ID, 0);
    time = time * mal + plus;
    start_routine(DestroyComponentGegner::PlayThenRemove(*this, time, Audio));
}

}  // namespace korvalin
