#include "battle/destroy_saved.h"

#include "battle/destroy_component_gegner.h"
#include "platform/core/engine.h"
#include "platform/store/save_store.h"

namespace korvalin {

void DestroySaved::Awake() {
    time = 0;
    // A key stored with another type reads as 0 (the store warns once), the
    // same as a missing key.
    if (!ID.empty() && engine().has_store() && store().Exists(ID)) time = store().ReadFloat(ID);
    time = time * mal + plus;
    start_routine(DestroyComponentGegner::PlayThenRemove(*this, time, Audio));
}

}  // namespace korvalin
