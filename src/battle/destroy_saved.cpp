#include "battle/destroy_saved.h"

#include "battle/destroy_component_gegner.h"
#include "platform/core/engine.h"
#include "platform/store/save_store.h"

namespace korvalin {

void DestroySaved::Awake() {
    time = 0;
    // A key stored with another type counts as missing: its value is no lifetime.
    if (!ID.empty() && engine().has_store() && store().TypeOf(ID) == StoredType::Float) time = store().ReadFloat(ID);
    time = time * mal + plus;
    start_routine(DestroyComponentGegner::PlayThenRemove(*this, time, Audio));
}

}  // namespace korvalin
