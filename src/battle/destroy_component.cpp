/*
 * Starts a timer at creation that destroys the object once `time` has passed.
 */
#include "battle/destroy_component.h"

namespace korvalin {

void DestroyComponent::Awake() { start_routine(Remove()); }

Routine DestroyComponent::Remove() {
    co_await wait(time);
    destroy(object());
}

}  // namespace korvalin
